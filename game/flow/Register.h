#pragma once
// Registers the component types of the game controller, scene loading and start-up, the main menu
// and the location select with their fields and operations, for scene files, event lists, clip
// events and delayed calls.

namespace samerti {

void registerFlowTypes();

}  // namespace samerti
