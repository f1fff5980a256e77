#pragma once
// Registers the component types of the three conversations with their fields and operations, for
// scene files, event lists, clip events and delayed calls.

namespace samerti {

void registerDialogueTypes();

}  // namespace samerti
