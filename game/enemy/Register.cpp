#include "game/enemy/Register.h"

#include "engine/scene/Reflect.h"
#include "game/enemy/HidePlace.h"

namespace samerti {

void registerEnemyTypes() { Types::add<HidePlace>("HidePlace"); }

}  // namespace samerti
