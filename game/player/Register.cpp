#include "game/player/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerPlayerTypes() {}

}  // namespace samerti
