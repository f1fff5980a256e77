#pragma once
// Registers the component types of the player's body, touch input and the interaction ray with
// their fields and operations, for scene files, event lists, clip events and delayed calls.

namespace samerti {

void registerPlayerTypes();

}  // namespace samerti
