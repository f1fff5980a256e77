/*
 * Turns one finger's position over the base rectangle into a stick value and moves the handle to
 * match. A press claims the stick, drags from the same finger go through follow(), and release()
 * resets the holder, value and handle together. Snapping is applied only when the value is read,
 * so stick_ keeps the unsnapped value.
 */
#include "engine/ui/JoystickWidget.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace samerti {

void JoystickWidget::reflect(TypeBuilder<JoystickWidget>& t) {
    t.field("handle", &JoystickWidget::handle)
        .field("axes", &JoystickWidget::axes)
        .field("snapX", &JoystickWidget::snapX)
        .field("snapY", &JoystickWidget::snapY)
        .field("deadZone", &JoystickWidget::deadZone)
        .field("handleRange", &JoystickWidget::handleRange);
}

float JoystickWidget::snap(Vec2 stick, bool horizontalComponent, JoystickAxes axes) {
    const float value = horizontalComponent ? stick.x : stick.y;
    if (value == 0) return 0;
    if (axes != JoystickAxes::Both) return sign(value);
    // The angle has no side, so left and right share the same limits and the sign supplies the
    // direction: (-0.5, 0.5) is at 45 degrees and gives -1 horizontally, +1 vertically.
    const float angle = angleBetween(Vec2::up(), stick);
    if (horizontalComponent) return angle < 22.5f || angle > 157.5f ? 0 : sign(value);
    return angle > 67.5f && angle < 112.5f ? 0 : sign(value);
}

float JoystickWidget::horizontal() const { return snapX ? snap(stick_, true, axes) : stick_.x; }

float JoystickWidget::vertical() const { return snapY ? snap(stick_, false, axes) : stick_.y; }

void JoystickWidget::onCreate() {
    if (!handle && transform().childCount() > 0)
        handle = transform().child(0).object().tryGet<UiRect>();
}

void JoystickWidget::onDisable() { release(); }

void JoystickWidget::onPointerDown(const PointerEvent& event) {
    if (heldBy_) return;
    heldBy_ = event.pointerId;
    follow(event.position);
}

void JoystickWidget::onDrag(const PointerEvent& event) {
    // An empty heldBy_ equals no id, so drags that arrive after a release are ignored.
    if (heldBy_ == event.pointerId) follow(event.position);
}

void JoystickWidget::onPointerUp(const PointerEvent& event) {
    if (heldBy_ == event.pointerId) release();
}

void JoystickWidget::follow(Vec2 screenPoint) {
    const Ui* ui = world().tryService<Ui>();
    const auto layout = ui ? ui->layoutOf(object()) : std::nullopt;
    if (!layout) return;
    const Vec2 half = layout->screen.size * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    const Vec2 offset = screenPoint - layout->screen.center();
    Vec2 v{offset.x / half.x, offset.y / half.y};
    // The unused axis is cleared before the length is measured, so it affects neither the dead
    // zone nor the normalising: limited to horizontal, (0.3, 4) becomes (0.3, 0).
    if (axes == JoystickAxes::Horizontal) v.y = 0;
    if (axes == JoystickAxes::Vertical) v.x = 0;
    const float len = length(v);
    if (len < deadZone) v = {};
    else if (len > 1) v = normalized(v);
    stick_ = v;
    if (UiRect* h = handle.get()) {
        // The finger was measured against the rectangle on screen, but the handle is placed in
        // layout units, so the local size is used here.
        const Vec2 halfUnits = layout->local.size * 0.5f;
        h->anchoredPosition = {v.x * halfUnits.x * handleRange, v.y * halfUnits.y * handleRange};
    }
}

void JoystickWidget::release() {
    heldBy_.reset();
    stick_ = {};
    if (UiRect* h = handle.get()) h->anchoredPosition = {};
}

}  // namespace samerti
