/*
 * Checks VirtualInput, whose named buttons and axes are set by calls from the program itself.
 * Presses and releases come during a frame, after beginFrame; held follows them immediately, while
 * wentDown and wentUp report them for the whole of the next frame. The button cases run from a
 * table that replays short strings of actions over several frames. Axes, unlike buttons, have to
 * be registered before they can be set.
 */
#include "engine/input/VirtualInput.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace samerti {
namespace {

// One frame of the loop: beginFrame, then what the frame's updates do to the button "Interact",
// then what the game reads back.
struct Frame {
    std::string actions;  // p = press, r = release, done in order after beginFrame
    // This and wentUp tell of the actions of the frame before, so in a case's first frame both are
    // false. held already includes this frame's own actions.
    bool wentDown;
    bool wentUp;
    bool held;  // at the end of the frame
};

struct LatchCase {
    const char* name;
    std::vector<Frame> frames;
};

class WentDownLatch : public testing::TestWithParam<LatchCase> {};

// Runs one VirtualInput through the frames of a case and compares the readings at the end of each
// frame, since a wrong latch often shows a frame or two after the press.
TEST_P(WentDownLatch, ReportsExactlyTheFrameAfterThePress) {
    VirtualInput input;
    int k = 0;
    for (const Frame& frame : GetParam().frames) {
        ++k;
        input.beginFrame();
        // The reading is fixed for the whole frame: before and after the frame's own presses.
        const bool downBefore = input.wentDown("Interact");
        for (char action : frame.actions) {
            // Any character other than 'p' counts as a release.
            action == 'p' ? input.press("Interact") : input.release("Interact");
        }
        EXPECT_EQ(downBefore, frame.wentDown) << "frame " << k;
        // Read a second time after the actions: a press that leaked into its own frame would show
        // here though the first reading was right.
        EXPECT_EQ(input.wentDown("Interact"), frame.wentDown) << "frame " << k;
        EXPECT_EQ(input.wentUp("Interact"), frame.wentUp) << "frame " << k;
        EXPECT_EQ(input.held("Interact"), frame.held) << "frame " << k;
    }
}

// Edges are remembered apart from the held state. With "prp" the button ends the frame held, and
// the next frame reports one wentDown and one wentUp together, however often it was pressed. With
// "pr" it is no longer held, yet both edges still come. A press on a held button or a release of
// an idle one changes nothing and so reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Frames, WentDownLatch,
    testing::Values(
        LatchCase{"PressInFrameOne",
                  {{"p", false, false, true}, {"", true, false, true}, {"", false, false, true}}},
        LatchCase{
            "PressAndReleaseInOneFrame",
            {{"pr", false, false, false}, {"", true, true, false}, {"", false, false, false}}},
        LatchCase{"PressReleasePressInOneFrameIsOneWentDown",
                  {{"prp", false, false, true}, {"", true, true, true}, {"", false, false, true}}},
        LatchCase{"ReleaseInTheReportingFrameDoesNotCutIt",
                  {{"p", false, false, true},
                   {"r", true, false, false},
                   {"", false, true, false},
                   {"", false, false, false}}},
        LatchCase{"PressingAHeldButtonDoesNotRetrigger",
                  {{"p", false, false, true},
                   {"p", true, false, true},
                   {"p", false, false, true},
                   {"", false, false, true}}},
        LatchCase{"PressInConsecutiveFramesReportsEach",
                  {{"p", false, false, true},
                   {"rp", true, false, true},
                   {"", true, true, true},
                   {"", false, false, true}}},
        LatchCase{"ReleaseWithoutPressReportsNothing",
                  {{"r", false, false, false}, {"", false, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualButtons, AreIndependentAndNeedNoRegistration) {
    VirtualInput input;
    // Pressed before the first beginFrame, so the frame that this call starts is the one that
    // reports it.
    input.press("Crouch");
    input.beginFrame();
    EXPECT_TRUE(input.wentDown("Crouch"));
    // Asking for a name that was never pressed reads false; it is no error.
    EXPECT_FALSE(input.wentDown("Drop"));
    EXPECT_FALSE(input.held("Drop"));
    EXPECT_FALSE(input.wentUp("Never Pressed"));
}

TEST(VirtualAxes, DuplicateNameIsRefusedAndTheFirstKept) {
    LogCapture log;
    VirtualInput input;
    ASSERT_TRUE(input.registerAxis("Horizontal"));
    // A value other than the starting 0, so that a second registration that reset the axis would
    // be noticed below.
    ASSERT_TRUE(input.setAxis("Horizontal", 0.5f));

    EXPECT_FALSE(input.registerAxis("Horizontal"));
    EXPECT_TRUE(log.contains("'Horizontal'", LogLevel::Warning));
    EXPECT_EQ(input.axis("Horizontal"), 0.5f);

    // Once removed, the name is free again and starts from 0.
    EXPECT_TRUE(input.removeAxis("Horizontal"));
    EXPECT_FALSE(input.hasAxis("Horizontal"));
    EXPECT_TRUE(input.registerAxis("Horizontal"));
    // Removal drops the value too; otherwise the old 0.5 would come back.
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
}

TEST(VirtualAxes, UnknownNamesReadZeroAndCannotBeSet) {
    LogCapture log;
    VirtualInput input;
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_FALSE(input.removeAxis("Vertical"));
    // Setting an unknown axis does not create it: the call returns false, and the checks below
    // find the name still missing and still reading zero.
    EXPECT_FALSE(input.setAxis("Vertical", 1.0f));
    EXPECT_TRUE(log.contains("'Vertical'", LogLevel::Warning));
    EXPECT_FALSE(input.hasAxis("Vertical"));
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
}

}  // namespace
}  // namespace samerti
