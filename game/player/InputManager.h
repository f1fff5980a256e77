#pragma once
// InputManager: one per level scene. Gives the player the walking joystick and decides which
// touches may turn the view (the look area is the right-hand part of the screen, off the
// controls).
//
//     if (InputManager::instance && InputManager::instance->verifiedTouch(t, 0.4f * width)) ...

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class JoystickWidget;
template <class T>
class TypeBuilder;

class InputManager : public Component {
public:
    // The input manager created last; reads empty once its object is gone.
    static inline Ref<InputManager> instance;

    Ref<JoystickWidget> joystickMobile;  // the walking joystick read in touch mode

    // Whether `t` may turn the view: it lies strictly right of `whereScreen` (pixels) and its
    // finger is not over a UI element.
    [[nodiscard]] bool verifiedTouch(const Touch& t, float whereScreen) const;

    void onCreate() override;

    static void reflect(TypeBuilder<InputManager>& t);
};

}  // namespace samerti
