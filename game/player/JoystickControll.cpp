/*
 * Converts pointer events on the border image into a stick value, then sends that value two ways:
 * to the virtual axes through writeAxes and to the knob through placeCircle. onEnable claims the
 * axes and onDisable gives them back, while onStart finds the two images that the pointer handlers
 * measure and move. inputVector is the shared state between the handlers and both outputs.
 */
#include "game/player/JoystickControll.h"

#include "engine/input/VirtualInput.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace samerti {

void JoystickControll::reflect(TypeBuilder<JoystickControll>& t) {
    t.field("horizontalAxisName", &JoystickControll::horizontalAxisName)
        .field("verticalAxisName", &JoystickControll::verticalAxisName);
}

void JoystickControll::onEnable() {
    VirtualInput* input = world().tryService<VirtualInput>();
    if (!input) return;
    // The name is recorded only when registration succeeded, so writeAxes and onDisable leave
    // alone an axis that belongs to another control.
    if (input->registerAxis(verticalAxisName)) m_VerticalVirtualAxis = verticalAxisName;
    if (input->registerAxis(horizontalAxisName)) m_HorizontalVirtualAxis = horizontalAxisName;
}

void JoystickControll::onDisable() {
    VirtualInput* input = world().tryService<VirtualInput>();
    if (input && !m_HorizontalVirtualAxis.empty()) input->removeAxis(m_HorizontalVirtualAxis);
    if (input && !m_VerticalVirtualAxis.empty()) input->removeAxis(m_VerticalVirtualAxis);
    m_HorizontalVirtualAxis.clear();
    m_VerticalVirtualAxis.clear();
}

void JoystickControll::onStart() {
    joystickBorder = object().tryGet<UiImage>();
    if (transform().childCount() > 0)
        joystickCircle = transform().child(0).object().tryGet<UiImage>();
}

// A press counts as a drag, so the stick answers before the finger moves.
void JoystickControll::onPointerDown(const PointerEvent& event) { onDrag(event); }

void JoystickControll::onDrag(const PointerEvent& event) {
    const Ui* ui = world().tryService<Ui>();
    const UiRect* rect = joystickBorder ? joystickBorder->object().tryGet<UiRect>() : nullptr;
    const auto layout = ui && rect ? ui->layoutOf(*rect) : std::nullopt;
    const auto local = ui && rect ? ui->screenToLocal(*rect, event.position) : std::nullopt;
    if (local && layout && layout->local.size.x > 0 && layout->local.size.y > 0) {
        Vec2 v{local->x / layout->local.size.x, local->y / layout->local.size.y};
        // On a 200 by 200 border, local (300, 400) gives (1.5, 2) of length 2.5, which becomes
        // (0.6, 0.8).
        if (length(v) > 1) v = normalized(v);
        inputVector = v;
        placeCircle();
    }
    writeAxes();
}

void JoystickControll::onPointerUp(const PointerEvent& event) {
    // Zeroed first, because both calls below read it.
    inputVector = {};
    writeAxes();
    placeCircle();
}

void JoystickControll::placeCircle() {
    UiRect* circle = joystickCircle ? joystickCircle->object().tryGet<UiRect>() : nullptr;
    const Ui* ui = world().tryService<Ui>();
    const UiRect* rect = joystickBorder ? joystickBorder->object().tryGet<UiRect>() : nullptr;
    const auto layout = ui && rect ? ui->layoutOf(*rect) : std::nullopt;
    if (!circle || !layout) return;
    // Full deflection moves the knob half the border's size: 0.6 on a width of 200 is 60.
    const Vec2 half = layout->local.size * 0.5f;
    circle->anchoredPosition = {inputVector.x * half.x, inputVector.y * half.y};
}

void JoystickControll::writeAxes() const {
    VirtualInput* input = world().tryService<VirtualInput>();
    if (!input) return;
    if (!m_HorizontalVirtualAxis.empty()) input->setAxis(m_HorizontalVirtualAxis, inputVector.x);
    if (!m_VerticalVirtualAxis.empty()) input->setAxis(m_VerticalVirtualAxis, inputVector.y);
}

}  // namespace samerti
