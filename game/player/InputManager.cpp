/*
 * Publishes the scene's manager at creation and filters touches for the player's look code.
 */
#include "game/player/InputManager.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/Ui.h"

namespace samerti {

void InputManager::reflect(TypeBuilder<InputManager>& t) {
    t.field("joystickMobile", &InputManager::joystickMobile);
}

void InputManager::onCreate() { instance = this; }

bool InputManager::verifiedTouch(const Touch& t, float whereScreen) const {
    if (!(t.position.x > whereScreen)) return false;
    // Without a Ui service the screen position alone decides.
    const Ui* ui = world().tryService<Ui>();
    return !(ui && ui->isPointerOverUi(t.fingerId));
}

}  // namespace samerti
