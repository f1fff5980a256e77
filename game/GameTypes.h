#pragma once
// The game's component types, registered once before any scene loads.

namespace samerti {

void registerGameTypes();

}  // namespace samerti
