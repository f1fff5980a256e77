#pragma once
// The game's component types, registered once before any scene loads.

namespace samerti {

// The layer scene files put doors on.
inline constexpr int kDoorLayer = 9;

void registerGameTypes();

}  // namespace samerti
