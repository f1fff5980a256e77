#pragma once
// Registers the component types of the hunting ghost and the places the player hides in with their
// fields and operations, for scene files, event lists, clip events and delayed calls.

namespace samerti {

void registerEnemyTypes();

}  // namespace samerti
