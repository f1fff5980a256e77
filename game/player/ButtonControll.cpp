/*
 * Turns pointer events on an on-screen image into presses and releases of one named virtual
 * button, which other components read through VirtualInput.
 */
#include "game/player/ButtonControll.h"

#include "engine/input/VirtualInput.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void ButtonControll::reflect(TypeBuilder<ButtonControll>& t) {
    t.field("Name", &ButtonControll::Name)
        .method("SetDownState", &ButtonControll::SetDownState)
        .method("SetUpState", &ButtonControll::SetUpState);
}

void ButtonControll::SetDownState() {
    // Without a VirtualInput service the press is simply dropped.
    if (VirtualInput* input = world().tryService<VirtualInput>()) input->press(Name);
}

void ButtonControll::SetUpState() {
    if (VirtualInput* input = world().tryService<VirtualInput>()) input->release(Name);
}

}  // namespace samerti
