/*
 * Adds each enemy component type to the type registry under a fixed name, which scene files then
 * refer to.
 */
#include "game/enemy/Register.h"

#include "engine/scene/Reflect.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyCall.h"
#include "game/enemy/HidePlace.h"
#include "game/enemy/IKControl.h"

namespace samerti {

void registerEnemyTypes() {
    Types::add<HidePlace>("HidePlace");
    Types::add<Enemy>("Enemy");
    Types::add<EnemyCall>("EnemyCall");
    Types::add<IKControl>("IKControl");
}

}  // namespace samerti
