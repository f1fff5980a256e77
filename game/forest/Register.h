#pragma once
// Registers the component types of the forest controller, its ghosts and encounters, and the
// story's intros and hints with their fields and operations, for scene files, event lists, clip
// events and delayed calls.

namespace samerti {

void registerForestTypes();

}  // namespace samerti
