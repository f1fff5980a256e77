#include "game/GameTypes.h"

namespace samerti {

// Each subsystem of the game adds its components here as it is written.
void registerGameTypes() {}

}  // namespace samerti
