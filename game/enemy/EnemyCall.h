#pragma once
// EnemyCall: holds a reference to the hunting ghost for level authors' event lists. It does
// nothing itself: its CallEnemy() is an empty operation, and scenes that want the ghost to come
// call Enemy.CallEnemy(pos) directly.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class Enemy;
template <class T>
class TypeBuilder;

class EnemyCall : public Component {
public:
    Ref<Enemy> enemy;

    void CallEnemy() {}

    static void reflect(TypeBuilder<EnemyCall>& t);
};

}  // namespace samerti
