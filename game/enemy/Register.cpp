#include "game/enemy/Register.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void registerEnemyTypes() {}

}  // namespace samerti
