/*
 * Turns pointer positions into a value and the value into the anchors of the handle and fill.
 * Pointer presses and drags go through follow, which finds the fraction along the track, then
 * through setNormalizedValue and setValue to set, where the value is clamped, stored, shown and
 * announced. Both directions of the conversion flip the fraction for the reversed directions, so
 * they must change together.
 */
#include "engine/ui/UiSlider.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace samerti {

void UiSlider::reflect(TypeBuilder<UiSlider>& t) {
    t.field("minValue", &UiSlider::minValue)
        .field("maxValue", &UiSlider::maxValue)
        .field("value", &UiSlider::value_)
        .field("wholeNumbers", &UiSlider::wholeNumbers)
        .field("interactable", &UiSlider::interactable)
        .field("direction", &UiSlider::direction)
        .field("handle", &UiSlider::handle)
        .field("fill", &UiSlider::fill)
        .field("onValueChanged", &UiSlider::onValueChanged)
        .method("SetValue", &UiSlider::setValue);
}

// Sorting the bounds first lets minValue lie above maxValue: with 10 and 0, an input of 12 becomes
// 10.
float UiSlider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void UiSlider::setValue(float v) { set(v, true); }
void UiSlider::setValueWithoutNotify(float v) { set(v, false); }

void UiSlider::set(float v, bool notify) {
    v = clampValue(v);
    const bool changed = v != value_;
    value_ = v;
    // The value is stored and shown before listeners run, so one that calls value() reads the new
    // number.
    show();
    if (!changed || !notify) return;
    onValueChanged.invoke();
    valueChanged.raise(value_);
}

float UiSlider::normalizedValue() const {
    // An empty range has no fraction; returning here keeps inverseLerp from dividing by zero.
    if (minValue == maxValue) return 0;
    return clamp01(inverseLerp(minValue, maxValue, value_));
}

void UiSlider::setNormalizedValue(float fraction) {
    setValue(lerpUnclamped(minValue, maxValue, clamp01(fraction)));
}

void UiSlider::show() {
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const float n = normalizedValue();
    // RightToLeft with n 0.25 gives at 0.75: the handle sits there and the fill spans 0.75 to 1.
    const float at = reversed ? 1 - n : n;
    auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
    if (UiRect* h = handle.get()) {
        axis(h->anchorMin) = at;
        axis(h->anchorMax) = at;
    }
    if (UiRect* f = fill.get()) {
        axis(f->anchorMin) = reversed ? at : 0;
        axis(f->anchorMax) = reversed ? 1 : at;
    }
}

// The reflected "value" field is bound straight to value_, bypassing set, so it is clamped here;
// no listener is told.
void UiSlider::onCreate() {
    value_ = clampValue(value_);
    show();
}

void UiSlider::follow(const PointerEvent& event) {
    if (!interactable) return;
    const Ui* ui = world().tryService<Ui>();
    const auto layout = ui ? ui->layoutOf(object()) : std::nullopt;
    if (!layout) return;
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const float length = vertical ? layout->screen.size.y : layout->screen.size.x;
    if (length <= 0) return;
    const float along = vertical ? event.position.y - layout->screen.min.y
                                 : event.position.x - layout->screen.min.x;
    // A track from x 100, 200 long, with the pointer at 150 gives 0.25; RightToLeft turns that
    // into 0.75, which on a range of 0 to 10 is 7.5, or 8 with wholeNumbers.
    float t = clamp01(along / length);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1 - t;
    setNormalizedValue(t);
}

void UiSlider::onPointerDown(const PointerEvent& event) { follow(event); }
void UiSlider::onDrag(const PointerEvent& event) { follow(event); }

}  // namespace samerti
