// The slider and the on-screen joystick, driven by fingers.

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/UiSlider.h"

namespace samerti::test {
namespace {

// Canvas units equal screen pixels in this fixture, so finger positions can be read straight
// against the track: the value is (x - 300) / 200 of the range 0 to 10.
class Slider : public UiFixture {
protected:
    Slider() {
        // A 200-unit track from x 300 to 500 at y 100, with a handle and a fill.
        UiRect& track = box("Volume", {400, 100}, {200, 20});
        // The image is what catches the finger; without it the track would get no press.
        track.object().add<UiImage>();
        handle = &box("Handle", {0, 0}, {20, 20}, &track.transform());
        fill = &box("Fill", {0, 0}, {0, 0}, &track.transform());
        slider = &track.object().add<UiSlider>();
        // The slider places both parts through their anchors, which are fractions of the track, so
        // the tests read its position from anchorMin and anchorMax.
        slider->handle = handle;
        slider->fill = fill;
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->valueChanged.add([this](float v) { changes.push_back(v); });
    }
    UiRect* handle;
    UiRect* fill;
    UiSlider* slider;
    std::vector<float> changes;
};

TEST_F(Slider, FollowsTheFingerAlongTheTrack) {
    input.touchBegin(0, {350, 100});  // a quarter along
    step();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    // x 450 is 150 of 200 units along, so 7.5. The finger is 50 units above the track's top edge,
    // but the press that began on the track keeps hold of the slider.
    input.touchMove(0, {450, 160});  // off the track vertically: it still follows
    step();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    input.touchMove(0, {900, 100});  // past the end
    step();
    EXPECT_FLOAT_EQ(slider->value(), 10);
    input.touchMove(0, {950, 100});  // still past it: no change, no event
    step();
    input.touchEnd(0);
    step();
    input.touchBegin(1, {450, 300});  // not on the track
    step();
    // Three events for five touches: the move from 900 to 950 stays clamped at 10, and finger 1
    // pressed outside the track.
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10}));
}

TEST_F(Slider, ClampsAndRoundsValues) {
    slider->wholeNumbers = true;
    // (373 - 300) / 200 * 10 = 3.65, which rounds to 4.
    input.touchBegin(0, {373, 100});  // 3.65 along
    step();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    slider->setValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // Clamping and rounding still apply, but no event is sent, so the 8 is missing from the
    // changes below.
    slider->setValueWithoutNotify(8.2f);
    EXPECT_FLOAT_EQ(slider->value(), 8);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.8f);
    EXPECT_EQ(changes, (std::vector<float>{4, 0}));
}

TEST_F(Slider, RunsTheOtherWay) {
    // The finger is a quarter from the left, which is three quarters from the right end where the
    // range now starts, hence 7.5. The handle stays under the finger at 0.25, and the fill reaches
    // from there to the right edge.
    slider->direction = SliderDirection::RightToLeft;
    input.touchBegin(0, {350, 100});
    step();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
}

struct SnapCase {
    const char* what;
    float degreesFromUp;  // clockwise, toward +x
    JoystickAxes axes;
    float horizontal, vertical;
};

class JoystickSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(JoystickSnap, SnapsPerAxis) {
    const SnapCase& c = GetParam();
    const float a = c.degreesFromUp * kDeg2Rad;
    // Sine gives x and cosine y because the angle is measured from up, not from +x: 90 degrees is
    // (0.8, 0).
    Vec2 stick{0.8f * std::sin(a), 0.8f * std::cos(a)};
    // The stick is limited to one axis before snapping, as the case's axis setting asks.
    if (c.axes == JoystickAxes::Horizontal) stick.y = 0;
    if (c.axes == JoystickAxes::Vertical) stick.x = 0;
    // In floats the cosine of 90 degrees is a tiny number, not 0; this makes it a true zero, so
    // that rounding can't pass for a push along that axis.
    if (std::abs(stick.x) < 1e-6f) stick.x = 0;
    if (std::abs(stick.y) < 1e-6f) stick.y = 0;
    EXPECT_EQ(JoystickWidget::snap(stick, true, c.axes), c.horizontal) << c.what;
    EXPECT_EQ(JoystickWidget::snap(stick, false, c.axes), c.vertical) << c.what;
}

// With both axes, a direction within 22.5 degrees of an axis snaps to that axis alone and the rest
// to a diagonal: 23 gives (1, 1), 68 is 22 from the right and gives (1, 0). With one axis only the
// sign counts.
INSTANTIATE_TEST_SUITE_P(
    Angles, JoystickSnap,
    ::testing::Values(SnapCase{"45 degrees up-right", 45, JoystickAxes::Both, 1, 1},
                      SnapCase{"10 degrees from up", 10, JoystickAxes::Both, 0, 1},
                      SnapCase{"straight right", 90, JoystickAxes::Both, 1, 0},
                      SnapCase{"straight up", 0, JoystickAxes::Both, 0, 1},
                      SnapCase{"just past 22.5", 23, JoystickAxes::Both, 1, 1},
                      SnapCase{"just inside the side band", 68, JoystickAxes::Both, 1, 0},
                      SnapCase{"down-left", 225, JoystickAxes::Both, -1, -1},
                      SnapCase{"almost straight down", 170, JoystickAxes::Both, 0, -1},
                      SnapCase{"left, 100 degrees", 280, JoystickAxes::Both, -1, 0},
                      SnapCase{"one axis: horizontal", 100, JoystickAxes::Horizontal, 1, 0},
                      SnapCase{"one axis: vertical", 170, JoystickAxes::Vertical, 0, -1}));

class Joystick : public UiFixture {
protected:
    Joystick() {
        // A 200 x 200 base centred at (150, 150) with its knob as the first child.
        UiImage& base = image("Joystick", {150, 150}, {200, 200});
        knob = &box("Knob", {0, 0}, {80, 80}, &base.transform());
        // Anchored to the middle of the base, the knob's anchoredPosition is its offset from the
        // centre, so {} means at rest.
        knob->anchorMin = knob->anchorMax = {0.5f, 0.5f};
        knob->anchoredPosition = {};
        stick = &base.object().add<JoystickWidget>();
    }
    UiRect* knob;
    JoystickWidget* stick;
};

TEST_F(Joystick, FollowsTheFingerThatPressedIt) {
    // 50 units right of the centre, over a half width of 100, gives 0.5.
    input.touchBegin(2, {200, 150});  // half way to the right edge
    step();
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(stick->vertical(), 0);
    EXPECT_EQ(knob->anchoredPosition, (Vec2{50, 0}));
    EXPECT_EQ(stick->heldBy(), 2);

    input.touchBegin(5, {150, 240});  // a second finger on the base changes nothing
    // The offset (300, 300) is cut to length 1 with its direction kept, so each axis reads the
    // square root of 0.5, about 0.707.
    input.touchMove(2, {450, 450});   // far beyond the border, up-right
    step();
    EXPECT_NEAR(stick->horizontal(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(stick->vertical(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(length(stick->stick()), 1, 1e-5f);

    // Lifting the finger that doesn't hold the stick must not release it: finger 2 still steers in
    // the same frame.
    input.touchEnd(5);
    // A zero offset has no direction, so it must give a plain zero and not a division by its
    // length.
    input.touchMove(2, {150, 150});  // the exact centre
    step();
    EXPECT_EQ(stick->stick(), Vec2{});
    // Moves to (-0.5, 0.2) first, so that the return to 0 on release is a real change.
    input.touchMove(2, {100, 170});
    step();
    input.touchEnd(2);  // released anywhere: back to 0 at once
    step();
    EXPECT_EQ(stick->stick(), Vec2{});
    EXPECT_EQ(knob->anchoredPosition, Vec2{});
    EXPECT_FALSE(stick->heldBy());
}

TEST_F(Joystick, SnapsDeadZoneAndAxisLimit) {
    stick->snapX = stick->snapY = true;
    stick->deadZone = 0.2f;
    // The offset (0.1, 0.1) has length 0.14, below 0.2. Snapping alone would have made it (1, 1),
    // so the dead zone must win.
    input.touchBegin(0, {160, 160});  // inside the dead zone
    step();
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(stick->vertical(), 0);
    // The offset (0.2, 0.8) lies within 22.5 degrees of up, so x snaps to 0.
    input.touchMove(0, {170, 230});  // about 14 degrees from up
    step();
    EXPECT_EQ(stick->horizontal(), 0);
    EXPECT_EQ(stick->vertical(), 1);
    stick->axes = JoystickAxes::Horizontal;
    input.touchMove(0, {110, 230});  // only x counts: -0.4
    step();
    EXPECT_EQ(stick->horizontal(), -1);
    EXPECT_EQ(stick->vertical(), 0);
    stick->setEnabled(false);  // disabling lets go
    // No frame runs in between: the stick is back at 0 as soon as the widget is disabled, with the
    // finger still down.
    EXPECT_EQ(stick->stick(), Vec2{});
}

}  // namespace
}  // namespace samerti::test
