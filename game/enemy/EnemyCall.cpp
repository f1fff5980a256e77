/*
 * Exposes the enemy reference and the CallEnemy operation by name, with no further behaviour.
 */
#include "game/enemy/EnemyCall.h"

#include "engine/scene/Reflect.h"
#include "game/enemy/Enemy.h"

namespace samerti {

void EnemyCall::reflect(TypeBuilder<EnemyCall>& t) {
    t.field("enemy", &EnemyCall::enemy).method("CallEnemy", &EnemyCall::CallEnemy);
}

}  // namespace samerti
