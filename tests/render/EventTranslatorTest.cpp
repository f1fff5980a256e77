// What the window feeds into Input for SDL events; no display needed.
#include "engine/window/EventTranslator.h"

#include <SDL_touch.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace samerti {
namespace {

// Hand-made SDL events go through an EventTranslator into a real Input, and the checks read what a
// game would see. Fed events are looked at after the next beginFrame, so the tests feed, start a
// frame, then check. Translator and Input both carry state between frames, such as held buttons
// and fingers, and several tests depend on that sequence. The small builders fill only the fields
// a test needs and leave the rest zero.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// Here which is the button and mouse is the device id, stored in SDL's own field called which.
// Coordinates are SDL's, with y counted down from the top.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    e.button.which = mouse;
    return e;
}

// Carries both an absolute position and a relative movement; the relative part is what counts once
// the cursor is locked.
SDL_Event motion(int x, int y, int dx = 0, int dy = 0, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = mouse;
    return e;
}

// SDL gives touch positions as fractions of the window, 0 to 1, with y downwards, unlike the pixel
// positions of the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(KeyFromScancode, MapsByPositionAndLeavesUnknownKeysOut) {
    // SDL numbers the digit row 1 to 9 and then 0, so 0 needs its own case in a mapping by range;
    // testing 0, 1 and 9 covers both ends.
    const std::pair<SDL_Scancode, std::optional<Key>> cases[] = {
        {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_RETURN, Key::Return},
        {SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDL_SCANCODE_LCTRL, Key::LeftControl},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_RIGHT, Key::Right},
        {SDL_SCANCODE_F11, std::nullopt},
        {SDL_SCANCODE_KP_5, std::nullopt},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(keyFromScancode(code), want) << code;
}

class Translate : public ::testing::Test {
protected:
    void SetUp() override {
        // Window size first, drawable size second; equal sizes mean a scale of 1. Input is told
        // the screen size separately.
        events.setScreen(800, 600, 800, 600);
        input.setScreenSize(800, 600);
    }
    void feed(const SDL_Event& e) { events.translate(e, input); }
    void nextFrame() { input.beginFrame(1.0f / 60); }

    EventTranslator events;
    Input input;
};

TEST_F(Translate, KeysGoDownOnceAndRepeatsAreDropped) {
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_E));
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_E, true));
    nextFrame();
    EXPECT_TRUE(input.getKeyDown(Key::E));
    feed(key(SDL_KEYUP, SDL_SCANCODE_E));
    nextFrame();
    EXPECT_TRUE(input.getKeyUp(Key::E));
    EXPECT_FALSE(input.getKey(Key::E));
}

TEST_F(Translate, MousePositionsAreBottomLeftPixels) {
    feed(motion(100, 0));
    nextFrame();
    // The top row, y = 0, becomes 599 - 0 = 599, and the bottom row, 599, becomes 0.
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 599}));
    feed(button(SDL_MOUSEBUTTONDOWN, 10, 599, SDL_BUTTON_RIGHT));
    nextFrame();
    EXPECT_EQ(input.mousePosition(), (Vec2{10, 0}));
    // Input counts the right button as 1, which is not SDL's number for it.
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_EQ(input.touchCount(), 0);  // the keyboard-and-mouse scheme has no fingers
}

TEST_F(Translate, HighDensityScreensScaleToDrawablePixels) {
    events.setScreen(800, 600, 1600, 1200);
    feed(motion(100, 0));
    nextFrame();
    // The flip comes before the scaling: (599 - 0) * 2 = 1198. Scaling first and flipping in
    // drawable pixels would give 1199.
    EXPECT_EQ(input.mousePosition(), (Vec2{200, 1198}));
}

TEST_F(Translate, HeldLeftButtonIsFingerZeroInTheTouchScheme) {
    events.setMouseAsTouch(true);
    feed(button(SDL_MOUSEBUTTONDOWN, 100, 500));
    nextFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.touch(0).position, (Vec2{100, 99}));

    feed(motion(130, 480));
    nextFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // y went from 599 - 500 = 99 to 599 - 480 = 119, so moving up the screen gives a positive 20.
    EXPECT_EQ(input.touch(0).deltaPosition, (Vec2{30, 20}));

    // A frame without events keeps the held finger in the list and changes only its phase.
    nextFrame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);

    feed(button(SDL_MOUSEBUTTONUP, 130, 480));
    nextFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    // An ended touch is listed for one frame, so game code can react to it, and is gone in the
    // next.
    nextFrame();
    EXPECT_EQ(input.touchCount(), 0);

    // Moving without the button held is no touch, and other buttons never are.
    feed(motion(10, 10));
    feed(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    nextFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(Translate, LockedCursorFeedsMovementOnly) {
    events.setRelativeMouse(true);
    events.setMouseAsTouch(true);
    feed(motion(0, 0, 12, 5));
    feed(button(SDL_MOUSEBUTTONDOWN, 0, 0));
    nextFrame();
    EXPECT_EQ(input.mouseDelta(), (Vec2{12, -5}));  // y up: moving the mouse down is negative
    EXPECT_GT(input.getAxis("Mouse X"), 0);
    // Touch mode is on, yet with the cursor locked the click counts as a mouse button only.
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.getMouseButtonDown(0));
}

TEST_F(Translate, AFingerHeldWhenTheCursorLocksStillEnds) {
    events.setMouseAsTouch(true);
    feed(button(SDL_MOUSEBUTTONDOWN, 10, 10));
    nextFrame();
    events.setRelativeMouse(true);
    // The release arrives while locked, carrying position 0, 0. The finger must still end, and at
    // its last real position, 599 - 10 = 589 high, rather than jump to the corner.
    feed(button(SDL_MOUSEBUTTONUP, 0, 0));
    nextFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(0).position, (Vec2{10, 589}));
}

TEST_F(Translate, RealFingersCountFromOneAndTheirMouseEchoesAreDropped) {
    events.setMouseAsTouch(true);
    feed(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    // SDL can send a mouse event for a touch, marked with this device id. Letting it through would
    // add a third touch and hold the left button.
    feed(button(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    feed(finger(SDL_FINGERDOWN, 91, 0.25f, 0.75f));
    nextFrame();
    ASSERT_EQ(input.touchCount(), 2);
    // SDL's ids, 77 and 91, are replaced by small numbers starting at 1, as 0 belongs to the mouse
    // finger.
    EXPECT_EQ(input.touch(0).fingerId, 1);
    EXPECT_EQ(input.touch(1).fingerId, 2);
    // 0.25 * 800 = 200 across; 0.75 * 600 = 450 down, which flips to 599 - 450 = 149.
    EXPECT_EQ(input.touch(1).position, (Vec2{200, 149}));
    EXPECT_FALSE(input.getMouseButton(0));

    feed(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));  // takes the freed id
    nextFrame();
    // The second frame drops the ended touch from the list. Touches keep their order of arrival,
    // so the new finger comes second although its id is the lower one.
    nextFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(1).fingerId, 1);
}

TEST_F(Translate, LosingFocusLiftsEverythingHeld) {
    events.setMouseAsTouch(true);
    feed(key(SDL_KEYDOWN, SDL_SCANCODE_W));
    feed(button(SDL_MOUSEBUTTONDOWN, 10, 10));
    feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    nextFrame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed(focus);
    nextFrame();
    EXPECT_FALSE(input.getKey(Key::W));
    EXPECT_FALSE(input.getMouseButton(0));
    // The mouse finger and the real one are both reported as Canceled, not Ended, so a game can
    // tell an interruption from a deliberate release.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace samerti
