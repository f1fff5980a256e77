/*
 * Feeds raw key, mouse and touch events into an Input, starts a frame with beginFrame and checks
 * what the game would read during that frame. Events wait in the Input until the next beginFrame,
 * so the tests go round in the same order: feed, beginFrame, read. A test builds its own Input and
 * carries it through several frames, because edges, deltas and touch phases make sense only
 * against the frame before. Touch phases and key axes are driven by tables of cases; the rest is
 * written out step by step.
 */
#include "engine/input/Input.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace samerti {
namespace {

// Seconds per frame. The smoothed values in the KeyAxis table are worked out for this step, ten
// frames giving 0.6, so changing it means working them out again.
constexpr float kDt = 0.02f;

// ---- keys and names ---------------------------------------------------------------------------

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
    // Relies on the keys being numbered without gaps from 0 to kKeyCount - 1. Two keys sharing a
    // name would fail here, since the lookup can return just one of them.
    for (int i = 0; i < kKeyCount; ++i) {
        const Key key = Key(i);
        ASSERT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    EXPECT_EQ(keyName(Key::LeftShift), "LeftShift");
    EXPECT_EQ(keyName(Key::Digit7), "7");
    // The lookup accepts a lower-case spelling, while a misspelt or empty name gives nullopt
    // instead of some default key.
    EXPECT_EQ(keyFromName("space"), Key::Space);
    EXPECT_EQ(keyFromName("Spce"), std::nullopt);
    EXPECT_EQ(keyFromName(""), std::nullopt);
}

// Both events arrive before a single beginFrame. The press is reported first and the release is
// put off by one frame, so a game that polls once per frame sees the two edges in turn. The third
// frame shows that the release edge lasts one frame.
TEST(Keys, ATapBetweenTwoFramesIsDownInOneAndUpInTheNext) {
    Input input;
    input.keyDown(Key::E);
    input.keyUp(Key::E);
    input.beginFrame(kDt);
    EXPECT_TRUE(input.getKeyDown(Key::E));
    EXPECT_TRUE(input.getKey(Key::E));
    EXPECT_FALSE(input.getKeyUp(Key::E));

    input.beginFrame(kDt);
    EXPECT_FALSE(input.getKeyDown(Key::E));
    EXPECT_FALSE(input.getKey(Key::E));
    EXPECT_TRUE(input.getKeyUp(Key::E));

    input.beginFrame(kDt);
    EXPECT_FALSE(input.getKeyUp(Key::E));
}

TEST(Keys, RepeatWhileHeldDoesNotGoDownAgain) {
    Input input;
    input.keyDown(Key::Space);
    input.beginFrame(kDt);
    // A second keyDown without a keyUp between them, as a system's key repeat sends it. The key
    // stays held, but there is no new edge.
    input.keyDown(Key::Space);
    input.beginFrame(kDt);
    EXPECT_TRUE(input.getKey(Key::Space));
    EXPECT_FALSE(input.getKeyDown(Key::Space));
    input.keyDown(Key::Space);  // a repeat and then the release: only the release counts
    input.keyUp(Key::Space);
    input.beginFrame(kDt);
    // The key was already held when this frame's events came in, so the release shows at once and
    // is not put off as it is after a fresh press.
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_FALSE(input.getKeyDown(Key::Space));
}

TEST(Keys, EventsFedDuringAFrameWaitForTheNextOne) {
    Input input;
    input.beginFrame(kDt);
    input.keyDown(Key::Escape);
    // Reads answer from the state that beginFrame fixed, so code running early and late in one
    // frame gets the same answer.
    EXPECT_FALSE(input.getKey(Key::Escape));
    input.beginFrame(kDt);
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
}

// ---- mouse ------------------------------------------------------------------------------------

TEST(Mouse, DeltaIsTheMovementSinceTheLastFrame) {
    Input input;
    input.mouseMoveTo({100, 50});
    // Gives the mouse a known starting position; the delta of this first frame is left unchecked.
    input.beginFrame(kDt);
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 50}));

    // Relative and absolute moves are applied in the order fed: (100, 50) goes to (103, 46), then
    // to (110, 40), then to (112, 41). The delta is the last position less the one of the previous
    // frame, (12, -9), however many events lay between.
    input.mouseMoveBy({3, -4});
    input.mouseMoveTo({110, 40});
    input.mouseMoveBy({2, 1});
    input.beginFrame(kDt);
    EXPECT_EQ(input.mousePosition(), (Vec2{112, 41}));
    EXPECT_EQ(input.mouseDelta(), (Vec2{12, -9}));
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 12 * Input::kMouseAxisScale);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse Y"), -9 * Input::kMouseAxisScale);

    // Without new events the delta and the mouse axis drop to zero at once, with none of the
    // gradual fall the key axes have, while the position stays.
    input.beginFrame(kDt);
    EXPECT_EQ(input.mouseDelta(), Vec2{});
    EXPECT_EQ(input.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input.mousePosition(), (Vec2{112, 41}));
}

TEST(Mouse, ButtonsAndScroll) {
    Input input;
    input.mouseButton(1, true);
    input.mouseButton(7, true);  // not a button we know: ignored
    input.scroll({0, 1});
    // Scroll events within one frame add up: 1 + 2 gives 3. The next beginFrame starts again from
    // zero.
    input.scroll({0, 2});
    input.beginFrame(kDt);
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_TRUE(input.getMouseButton(1));
    EXPECT_FALSE(input.getMouseButton(0));
    EXPECT_FALSE(input.getMouseButton(7));
    EXPECT_EQ(input.scrollDelta(), (Vec2{0, 3}));

    input.mouseButton(1, false);
    input.beginFrame(kDt);
    EXPECT_TRUE(input.getMouseButtonUp(1));
    EXPECT_FALSE(input.getMouseButton(1));
    EXPECT_EQ(input.scrollDelta(), Vec2{});
}

// ---- touches ----------------------------------------------------------------------------------

struct SeenTouch {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
    Vec2 delta;
};

// Lets EXPECT_EQ compare whole vectors of touches, so their number and order count as well as
// their fields.
bool operator==(const SeenTouch& a, const SeenTouch& b) {
    return a.fingerId == b.fingerId && a.phase == b.phase && a.position == b.position &&
           a.delta == b.delta;
}

// Used by the test library to print both lists when they differ.
std::ostream& operator<<(std::ostream& out, const SeenTouch& t) {
    // Indexed by the numeric value of the phase, so the strings must stay in the order of the
    // TouchPhase enumerators, and a phase added there needs a name here.
    static constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return out << "{" << t.fingerId << " " << kPhases[int(t.phase)] << " " << t.position << " "
               << t.delta << "}";
}

struct TouchFrame {
    std::function<void(Input&)> feed;  // events fed before this frame
    // The complete list after beginFrame, in order. Empty means that the finger is gone, not that
    // nothing is checked.
    std::vector<SeenTouch> expected;
};

struct TouchCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<TouchFrame> frames;
};

class TouchPhases : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchPhases, AcrossFrames) {
    // One Input lives through all the frames of a case, so each frame's expectation rests on what
    // the earlier ones left behind.
    Input input;
    int k = 0;
    for (const TouchFrame& frame : GetParam().frames) {
        ++k;
        // A frame with no events has nullptr here, and calling an empty std::function would throw.
        if (frame.feed) frame.feed(input);
        input.beginFrame(kDt);
        std::vector<SeenTouch> seen;
        for (const Touch& t : input.touches()) {
            seen.push_back({t.fingerId, t.phase, t.position, t.deltaPosition});
        }
        EXPECT_EQ(seen, frame.expected) << "frame " << k;
        EXPECT_EQ(input.touchCount(), int(frame.expected.size())) << "frame " << k;
    }
}

using P = TouchPhase;

INSTANTIATE_TEST_SUITE_P(
    Frames, TouchPhases,
    testing::Values(
        TouchCase{"BeginMoveHoldEnd",
                  {{[](Input& in) {
                        in.touchBegin(0, {10, 20});
                    },
                    {{0, P::Began, {10, 20}, {}}}},
                   {[](Input& in) {
                        // Position is where the finger is now and delta how far it came since the
                        // last frame: (15, 18) less (10, 20) is (5, -2). A frame without a move
                        // then turns it Stationary with a zero delta.
                        in.touchMove(0, {15, 18});
                    },
                    {{0, P::Moved, {15, 18}, {5, -2}}}},
                   {nullptr, {{0, P::Stationary, {15, 18}, {}}}},
                   {[](Input& in) { in.touchEnd(0); }, {{0, P::Ended, {15, 18}, {}}}},
                   {nullptr, {}}}},
        TouchCase{"BeginAndEndBetweenTwoFramesIsNeverLost",
                  {{[](Input& in) {
                        in.touchBegin(3, {400, 300});
                        // The end is held back one frame, as with a key tap: Began is listed
                        // first, Ended in the next frame, and then the touch is gone.
                        in.touchEnd(3);
                    },
                    {{3, P::Began, {400, 300}, {}}}},
                   {nullptr, {{3, P::Ended, {400, 300}, {}}}},
                   {nullptr, {}}}},
        TouchCase{"MovesAfterABeginCountInTheNextFrame",
                  {{[](Input& in) {
                        in.touchBegin(1, {0, 0});
                        // Began is reported at the place of the touch down, (0, 0), so the later
                        // moves are not lost but wait. The next frame takes both moves and the end
                        // together: Ended at (9, 2) with the whole delta (9, 2).
                        in.touchMove(1, {4, 0});
                        in.touchMove(1, {9, 2});
                        in.touchEnd(1);
                    },
                    {{1, P::Began, {0, 0}, {}}}},
                   {nullptr, {{1, P::Ended, {9, 2}, {9, 2}}}},
                   {nullptr, {}}}},
        TouchCase{"AReusedFingerIdEndsBeforeItBeginsAgain",
                  {{[](Input& in) {
                        in.touchBegin(0, {1, 1});
                    },
                    {{0, P::Began, {1, 1}, {}}}},
                   {[](Input& in) {
                        in.touchEnd(0);
                        // The new touch has the same id as the one just ending, so its Began waits
                        // until the Ended has been listed. A reader who tracks fingers by id thus
                        // sees them one after the other.
                        in.touchBegin(0, {50, 60});
                    },
                    {{0, P::Ended, {1, 1}, {}}}},
                   {nullptr, {{0, P::Began, {50, 60}, {}}}}}},
        TouchCase{"CancelIsListedOnce",
                  {{[](Input& in) {
                        in.touchBegin(2, {5, 5});
                    },
                    {{2, P::Began, {5, 5}, {}}}},
                   {[](Input& in) { in.touchCancel(2); }, {{2, P::Canceled, {5, 5}, {}}}},
                   {nullptr, {}}}},
        TouchCase{
            "FingersKeepTheOrderTheyTouchedDownIn",
            {{[](Input& in) {
                  in.touchBegin(5, {100, 0});
                  // The ids run against the order of touching, 5 before 2, so a list sorted by id
                  // would fail.
                  in.touchBegin(2, {200, 0});
              },
              {{5, P::Began, {100, 0}, {}}, {2, P::Began, {200, 0}, {}}}},
             {[](Input& in) {
                  // The ended finger keeps its place for its last frame and the new one goes to
                  // the end. Once 5 has left, 2 and 7 close up without changing order.
                  in.touchEnd(5);
                  in.touchMove(2, {210, 0});
                  in.touchBegin(7, {300, 0});
              },
              {{5, P::Ended, {100, 0}, {}},
               {2, P::Moved, {210, 0}, {10, 0}},
               {7, P::Began, {300, 0}, {}}}},
             {nullptr, {{2, P::Stationary, {210, 0}, {}}, {7, P::Stationary, {300, 0}, {}}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Touches, EventsForAFingerThatIsNotDownAreLoggedAndDropped) {
    LogCapture log;
    Input input;
    input.touchMove(4, {1, 1});
    input.touchEnd(4);
    input.beginFrame(kDt);
    EXPECT_EQ(input.touchCount(), 0);
    // One message for the move and one for the end; neither event brings a touch into being.
    EXPECT_EQ(log.count("touch 4 is not down"), 2);

    input.touchBegin(1, {0, 0});
    input.beginFrame(kDt);
    // A second begin for a finger already down is refused: the position stays (0, 0) instead of
    // jumping to (9, 9), and no second touch appears.
    input.touchBegin(1, {9, 9});
    input.beginFrame(kDt);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).position, Vec2{});
    EXPECT_TRUE(log.contains("touch 1 began while already down", LogLevel::Warning));
}

// ---- key axes ---------------------------------------------------------------------------------

// Holds `keys` for `frames` frames of kDt each, one step after another.
struct Hold {
    // An empty list means that no key is held, which is how a case lets go of the axis.
    std::vector<Key> keys;
    int frames;
};

struct AxisCase {
    const char* name;
    const char* axis;
    // Steps run on one Input, so a later step starts from the value the earlier one reached.
    std::vector<Hold> steps;
    float smoothed;  // getAxis after the last frame
    float raw;       // getAxisRaw after the last frame
};

class KeyAxis : public testing::TestWithParam<AxisCase> {};

// The smoothed value moves by 0.06 a frame towards the raw one and is clamped at 1 and -1, which
// 17 frames are enough to reach. After a release it falls back by the same step: 1 - 5 * 0.06 =
// 0.7. Pressing the opposite key first drops the value to zero, so one frame of A after a full D
// gives -0.06, not 0.94.
TEST_P(KeyAxis, SmoothsTowardTheHeldDirection) {
    const AxisCase& c = GetParam();
    Input input;
    std::vector<Key> held;
    for (const Hold& step : c.steps) {
        // The old step's keys are released before the new ones go down, and both changes take
        // effect in the new step's first beginFrame, with no idle frame between.
        for (Key key : held) input.keyUp(key);
        for (Key key : step.keys) input.keyDown(key);
        held = step.keys;
        for (int i = 0; i < step.frames; ++i) input.beginFrame(kDt);
    }
    // The smoothed value is a sum of float steps and needs a tolerance; the raw one is exactly -1,
    // 0 or 1.
    EXPECT_NEAR(input.getAxis(c.axis), c.smoothed, 1e-5f);
    EXPECT_EQ(input.getAxisRaw(c.axis), c.raw);
}

// At 3 units per second a frame of 0.02 s moves the axis by 0.06.
INSTANTIATE_TEST_SUITE_P(
    Steps, KeyAxis,
    testing::Values(
        AxisCase{"FirstFrameOfAPress", "Horizontal", {{{Key::D}, 1}}, 0.06f, 1},
        AxisCase{"RisesLinearly", "Vertical", {{{Key::W}, 10}}, 0.6f, 1},
        AxisCase{"StopsAtOne", "Horizontal", {{{Key::Right}, 40}}, 1.0f, 1},
        AxisCase{"StopsAtMinusOne", "Vertical", {{{Key::Down}, 40}}, -1.0f, -1},
        AxisCase{"FallsBackAtGravity", "Horizontal", {{{Key::D}, 40}, {{}, 5}}, 0.7f, 0},
        AxisCase{"FallsBackToZeroAndStays", "Horizontal", {{{Key::D}, 40}, {{}, 40}}, 0.0f, 0},
        AxisCase{"OppositeKeySnapsThroughZero",
                 "Horizontal",
                 {{{Key::D}, 40}, {{Key::A}, 1}},
                 -0.06f,
                 -1},
        AxisCase{"BothDirectionsCancel", "Vertical", {{{Key::W, Key::S}, 10}}, 0.0f, 0},
        AxisCase{"ArrowAndLetterTogetherStillOne", "Vertical", {{{Key::W, Key::Up}, 40}}, 1.0f, 1},
        AxisCase{"OtherAxisUntouched", "Vertical", {{{Key::D}, 10}}, 0.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Axes, AnUnknownNameReadsZeroAndIsReportedOnce) {
    LogCapture log;
    Input input;
    // D drives the Horizontal axis, so a lookup that matched on part of the name would read
    // something other than zero here.
    input.keyDown(Key::D);
    input.beginFrame(kDt);
    EXPECT_EQ(input.getAxis("Horizonta"), 0.0f);
    EXPECT_EQ(input.getAxis("Horizonta"), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Horizonta"), 0.0f);
    // Three reads through both functions give a single message, so a misspelt name read in every
    // frame does not flood the log.
    EXPECT_EQ(log.count("'Horizonta'"), 1);
}

TEST(Axes, AZeroLengthFrameLeavesTheSmoothedValue) {
    Input input;
    input.keyDown(Key::A);
    // The smoothed value moves by speed times frame time, which is nothing here, while the raw
    // value follows the key at once.
    input.beginFrame(0);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), -1.0f);
}

}  // namespace
}  // namespace samerti
