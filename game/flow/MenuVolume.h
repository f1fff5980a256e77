#pragma once
// The listener volume the menus start with: the player's stored "Volume" (set in a level's
// settings panel), 1 when none is stored.

namespace samerti {

class World;

[[nodiscard]] float storedVolume(const World& world);

}  // namespace samerti
