#pragma once
// Registers the component types of doors and locks, held items, the block puzzle and one-shot
// trigger volumes with their fields and operations, for scene files, event lists, clip events and
// delayed calls.

namespace samerti {

void registerWorldTypes();

}  // namespace samerti
