#pragma once
// Registers the component types of the save file, its manager and the identity of saved objects
// with their fields and operations, for scene files, event lists, clip events and delayed calls.

namespace samerti {

void registerSaveTypes();

}  // namespace samerti
