#pragma once
// ButtonControll: an on-screen button that presses the virtual button `Name` while it is held.
// The level binds SetDownState and SetUpState to the pointer-down and pointer-up events of the
// button's image (PointerEvents).

#include <string>

#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class ButtonControll : public Component {
public:
    std::string Name;  // the virtual button: "Pause", "Interact", "Crouch", "Drop", "Unhide"

    // Presses `Name`; a press already held is not pressed again, so holding goes down once.
    void SetDownState();
    void SetUpState();

    static void reflect(TypeBuilder<ButtonControll>& t);
};

}  // namespace samerti
