/*
 * Answers the state machine's look-at request with the position of lookObj, read anew at each
 * request.
 */
#include "game/enemy/IKControl.h"

#include "engine/anim/AnimStateMachine.h"
#include "engine/scene/Reflect.h"

namespace samerti {

void IKControl::onStart() { animator = object().tryGet<AnimStateMachine>(); }

void IKControl::onLookAt(AnimStateMachine& machine) {
    // Without a target no weight is set either, so both stay together.
    if (!ikActive || !lookObj) return;
    machine.setLookAtWeight(1, 1, 1, 1, 1);
    machine.setLookAtPosition(lookObj->transform().position());
}

void IKControl::reflect(TypeBuilder<IKControl>& t) {
    t.field("ikActive", &IKControl::ikActive).field("lookObj", &IKControl::lookObj);
}

}  // namespace samerti
