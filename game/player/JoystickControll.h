#pragma once
// JoystickControll: the game's own joystick, drawn as a border image (this object's UiImage)
// with a movable knob (the first child's UiImage). While enabled it owns two virtual axes and
// writes the stick value to them on every pointer event.
//
// The stick value is the pointer's position in the border's local units divided by the border's
// width and height, normalised when longer than 1. A drag whose position cannot be placed on the
// border keeps the last value; releasing anywhere returns it to (0, 0).
//
// An axis name some other control (an input script) registered first is not taken over: the
// joystick then leaves that axis alone.

#include <string>

#include "engine/math/Vec.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace samerti {

class UiImage;
template <class T>
class TypeBuilder;

class JoystickControll : public Component, public PointerHandler {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    // The current stick value, each component in [-1, 1], length at most 1.
    [[nodiscard]] Vec2 value() const { return inputVector; }

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

    static void reflect(TypeBuilder<JoystickControll>& t);

private:
    void writeAxes() const;
    void placeCircle();

    Ref<UiImage> joystickBorder;
    Ref<UiImage> joystickCircle;
    Vec2 inputVector;
    // The axes this joystick registered itself; empty when it holds none of that name.
    std::string m_HorizontalVirtualAxis;
    std::string m_VerticalVirtualAxis;
};

}  // namespace samerti
