/*
 * Adds the two animation components to the type registry under the names scene files use.
 */
#include "engine/anim/Register.h"

#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/Reflect.h"

namespace samerti {

void registerAnimTypes() {
    Types::add<ClipPlayer>("ClipPlayer");
    Types::add<AnimStateMachine>("AnimStateMachine");
}

}  // namespace samerti
