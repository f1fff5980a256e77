#include "game/flow/Register.h"

#include "engine/scene/Reflect.h"
#include "game/flow/GameControll.h"

namespace samerti {

void registerFlowTypes() {
    Types::add<GameControll>("GameControll");
}

}  // namespace samerti
