#pragma once
// UiSlider: a value between minValue and maxValue set by dragging along the slider's rectangle
// (the settings panel's volume and sensitivity).
//
// The slider's own UiRect is the track: a pointer that goes down anywhere on it (the handle
// included, a child of it) sets the value at once from where it is along the track, and every
// drag until it is lifted follows it, even past the ends (the value stays clamped). The slider
// shows the value by moving `handle` (its anchors along the track are set to the value's
// fraction) and stretching `fill` from the start of the track to it.
//
// onValueChanged and valueChanged are raised whenever the value changes, by the pointer or by
// setValue, never by setValueWithoutNotify nor when the value stays the same.

#include <array>
#include <utility>

#include "engine/scene/EventList.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiRect.h"

namespace samerti {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
constexpr auto enumEntries(SliderDirection) {
    return std::array{std::pair{"leftToRight", SliderDirection::LeftToRight},
                      std::pair{"rightToLeft", SliderDirection::RightToLeft},
                      std::pair{"bottomToTop", SliderDirection::BottomToTop},
                      std::pair{"topToBottom", SliderDirection::TopToBottom}};
}

class UiSlider : public Component, public PointerHandler {
public:
    static void reflect(TypeBuilder<UiSlider>& t);

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;  // the value is rounded to a whole number
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<UiRect> handle;  // moved along the track; may be empty
    Ref<UiRect> fill;    // stretched up to the value; may be empty
    EventList onValueChanged;
    Listeners<float> valueChanged;  // C++ listeners, given the new value

    [[nodiscard]] float value() const { return value_; }
    // Clamps to [minValue, maxValue] (rounded with wholeNumbers), shows it, notifies on change.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The value as a fraction of the range, 0 to 1 (0 when the range is empty).
    [[nodiscard]] float normalizedValue() const;
    void setNormalizedValue(float fraction);

    void onCreate() override;
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;

private:
    void set(float value, bool notify);
    [[nodiscard]] float clampValue(float value) const;
    void show();
    void follow(const PointerEvent& event);

    float value_ = 0;
};

}  // namespace samerti
