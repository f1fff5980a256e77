/*
 * Checks input scripts, lines of text that each give a time and an action, from parsing to their
 * effect on the input services. The parsing tests look at the typed actions or at the error text,
 * which carries the file name and, for a bad line, its number. The playback tests run a small
 * frame loop in which the clock advances first, the script then applies what is due, and Input and
 * VirtualInput begin their frame last. That order lets an action show up in the same frame that
 * reaches its time. The player keeps its place in the script from one frame to the next.
 */
#include "engine/input/InputScript.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

// ---- parsing ----------------------------------------------------------------------------------

TEST(InputScriptParse, ReadsEveryActionWithCommentsAndQuotedNames) {
    const auto result = InputScript::parse(R"(# a walk to the door
0     axis Vertical 1
0.5   press "Big Button"   # held until 0.75
0.75  release "Big Button"
1     tap Interact
1     key down LeftShift
1.25  key up leftshift
1.5   mouse move 12 -3
1.5   mouse to 640 360
2     mouse down 0
2     mouse up 0

3     touch begin 1 900 200
3.1   touch move 1 950 210
3.2   touch end 1
3.2   touch begin 1 10 10
)",
                                           "walk.txt");
    ASSERT_TRUE(result) << result.error();
    const auto& actions = result->actions();
    // Stops here on a wrong count, since the checks below index up to 12.
    ASSERT_EQ(actions.size(), 14u);

    EXPECT_EQ(actions[0].line, 2);
    // std::get throws when the variant holds another type, so these lines check the kind of action
    // as well as its values.
    const auto& axis = std::get<InputScript::SetAxis>(actions[0].action);
    EXPECT_EQ(axis.name, "Vertical");
    EXPECT_EQ(axis.value, 1.0f);
    EXPECT_EQ(std::get<InputScript::PressButton>(actions[1].action).name, "Big Button");
    EXPECT_DOUBLE_EQ(actions[2].time, 0.75);
    EXPECT_EQ(std::get<InputScript::TapButton>(actions[3].action).name, "Interact");
    const auto& keyUp = std::get<InputScript::KeyChange>(actions[5].action);
    // The script says "leftshift" here and "LeftShift" on the line before: key names are matched
    // without regard to case.
    EXPECT_EQ(keyUp.key, Key::LeftShift);
    EXPECT_FALSE(keyUp.down);
    EXPECT_EQ(std::get<InputScript::MouseMoveBy>(actions[6].action).delta, (Vec2{12, -3}));
    EXPECT_EQ(std::get<InputScript::MouseMoveTo>(actions[7].action).position, (Vec2{640, 360}));
    EXPECT_EQ(std::get<InputScript::MouseButtonChange>(actions[9].action).down, false);
    EXPECT_EQ(actions[10].line, 13);
    const auto& move = std::get<InputScript::TouchMove>(actions[11].action);
    EXPECT_EQ(move.fingerId, 1);
    EXPECT_EQ(move.position, (Vec2{950, 210}));
    EXPECT_EQ(std::get<InputScript::TouchEnd>(actions[12].action).fingerId, 1);
}

TEST(InputScriptParse, AnEmptyScriptIsValid) {
    const auto result = InputScript::parse("\n# nothing yet\n\n", "empty.txt");
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->actions().empty());
}

TEST(InputScriptParse, ALeadingByteOrderMarkIsSkippedOnlyAtTheStart) {
    // The literal is split on purpose. A hex escape takes in every hex digit that follows, so
    // "\xBF" directly before "0 tap" would swallow the 0. The first line also ends in \r\n, and
    // the \r must not become part of the name Interact.
    const auto result = InputScript::parse(
        "\xEF\xBB\xBF"
        "0 tap Interact\r\n1 tap Pause\n",
        "bom.txt");
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->actions().size(), 2u);
    EXPECT_EQ(std::get<InputScript::TapButton>(result->actions()[0].action).name, "Interact");
    // Anywhere else it is a stray character, named with its line.
    const auto later = InputScript::parse(
        "0 tap Interact\n\xEF\xBB\xBF"
        "1 tap Pause\n",
        "bom.txt");
    ASSERT_FALSE(later);
    // rfind with position 0 asks whether the text starts with this prefix. The rest of the message
    // is left open.
    EXPECT_EQ(later.error().rfind("bom.txt:2: ", 0), 0u) << later.error();
}

// One bad script and the complete message it must give. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores and must not repeat.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* error;
};

class InputScriptErrors : public testing::TestWithParam<ErrorCase> {};

// The result holds either a script or an error, so one bad line is enough to lose the good ones
// before it, as in UnknownKey, where three valid actions come first.
TEST_P(InputScriptErrors, NameTheLineAndLoadNothing) {
    const auto result = InputScript::parse(GetParam().text, "input.txt");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptErrors,
    testing::Values(
        ErrorCase{"UnknownKey",
                  "0 press Pause\n# keys\n\n1 key down W\n2 key up W\n\n7 key down Spce\n",
                  "input.txt:7: unknown key 'Spce'"},
        ErrorCase{"TimeGoesBackwards", "1 press A\n0.5 release A",
                  "input.txt:2: time 0.5 is before the previous action's time 1"},
        ErrorCase{"NotATime", "soon press A",
                  "input.txt:1: expected a time in seconds >= 0 at "
                  "the start, got 'soon'"},
        ErrorCase{"NegativeTime", "-1 press A",
                  "input.txt:1: expected a time in seconds >= 0 at the start, got '-1'"},
        ErrorCase{"TimeWithoutAction", "\n2", "input.txt:2: expected an action after the time"},
        ErrorCase{"UnknownAction", "0 jump",
                  "input.txt:1: unknown action 'jump' (press, release, tap, axis, key, mouse, "
                  "touch)"},
        ErrorCase{"MissingName", "0 press", "input.txt:1: expected 'TIME press NAME'"},
        ErrorCase{"ExtraWord", "0 tap Interact now", "input.txt:1: expected 'TIME tap NAME'"},
        ErrorCase{"EmptyQuotedName", "0 press \"\"", "input.txt:1: a name may not be empty"},
        ErrorCase{"OpenQuote", "0 press \"Big Button", "input.txt:1: a quoted name is not closed"},
        ErrorCase{"AxisValueNotANumber", "0 axis Horizontal full",
                  "input.txt:1: expected a number (an axis value), got 'full'"},
        ErrorCase{"AxisValueNotFinite", "0 axis Horizontal inf",
                  "input.txt:1: expected a number (an axis value), got 'inf'"},
        ErrorCase{"KeySideMissing", "0 key W", "input.txt:1: expected 'TIME key down|up KEY'"},
        ErrorCase{"KeySideWrong", "0 key press W",
                  "input.txt:1: unknown key action 'press' (down, up)"},
        ErrorCase{"MouseButtonOutOfRange", "0 mouse down 3",
                  "input.txt:1: mouse button must be 0 (left), 1 (right) or 2 (middle), got '3'"},
        ErrorCase{"MouseMoveNeedsTwoNumbers", "0 mouse move 4",
                  "input.txt:1: expected 'TIME mouse move DX DY'"},
        ErrorCase{"MousePositionNotANumber", "0 mouse to 4 high",
                  "input.txt:1: expected a number (pixels), got 'high'"},
        ErrorCase{"UnknownMouseAction", "0 mouse click 0",
                  "input.txt:1: unknown mouse action 'click' (move, to, down, up)"},
        ErrorCase{"TouchMovedBeforeItBegan", "0 touch move 1 5 5",
                  "input.txt:1: touch 1 is not down"},
        ErrorCase{"TouchEndedTwice", "0 touch begin 1 5 5\n1 touch end 1\n2 touch end 1",
                  "input.txt:3: touch 1 is not down"},
        ErrorCase{"TouchBeganTwice", "0 touch begin 2 5 5\n0 touch begin 2 6 6",
                  "input.txt:2: touch 2 is already down"},
        ErrorCase{"TouchIdNegative", "0 touch begin -1 5 5",
                  "input.txt:1: a touch id must be a whole number >= 0, got '-1'"},
        ErrorCase{"TouchBeginNeedsAPosition", "0 touch begin 1",
                  "input.txt:1: expected 'TIME touch begin ID X Y'"}),
    [](const auto& info) { return std::string(info.param.name); });

// No line number here, because there was no text to read.
TEST(InputScriptLoad, AMissingFileIsAnErrorNamingIt) {
    const auto result = InputScript::load("/nonexistent/input.txt");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot read input script /nonexistent/input.txt");
}

TEST(InputScriptLoad, ErrorsNameTheFile) {
    // A folder of its own: runs of this test in other builds on the machine must not write,
    // read or remove each other's file.
    const test::TempFolder folder;
    // The error has to start with the full path as it was given to load, not just the file name.
    const auto path = folder.write("broken-input.txt", "0 press Pause\n1 key down Spce\n");
    const auto result = InputScript::load(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), path.string() + ":2: unknown key 'Spce'");
}

// ---- playback ---------------------------------------------------------------------------------

// The headless frame loop around a script: the clock advances, the script plays what is due,
// then the input services begin the frame.
class ScriptPlayback : public testing::Test {
protected:
    // Hands the script over through the player member, since ASSERT_TRUE can only be used in a
    // function returning void.
    void load(std::string_view text) {
        auto result = InputScript::parse(text, "test.txt");
        ASSERT_TRUE(result) << result.error();
        player.emplace(std::move(*result));
    }

    void frame() {
        time.beginFrame(0.02f);
        // Must come before the two beginFrame calls: they turn the changes made here into this
        // frame's down and up edges. Script times are compared with the unscaled clock.
        player->apply(time.unscaledTime(), input, virtualInput);
        input.beginFrame(time.unscaledDeltaTime());
        virtualInput.beginFrame();
    }

    Time time;
    Input input;
    VirtualInput virtualInput;
    // Empty until load has parsed a script, because a player is built from one.
    std::optional<InputScriptPlayer> player;
};

TEST_F(ScriptPlayback, AnActionTakesEffectInTheFirstFrameThatReachesItsTime) {
    // Frames are 0.02 s; the fifth frame's clock is 5 x 0.02f, a hair below 0.1 in double.
    load("0.1 key down E\n0.1 press Interact\n0.11 key up E\n");
    // The clock reads 0.02 to 0.08 in these four frames, so nothing may be applied early.
    for (int k = 1; k <= 4; ++k) {
        frame();
        EXPECT_FALSE(input.getKey(Key::E)) << "frame " << k;
        EXPECT_FALSE(virtualInput.held("Interact")) << "frame " << k;
    }
    // The comparison needs a little slack: with a strict one, both actions would slip to the sixth
    // frame. The slack must also stay well under a frame, as the key up at 0.11 may not be played
    // yet.
    frame();
    EXPECT_TRUE(input.getKeyDown(Key::E));
    EXPECT_TRUE(virtualInput.held("Interact"));
    EXPECT_TRUE(virtualInput.wentDown("Interact"));

    frame();  // t = 0.12: the key up at 0.11 is due
    EXPECT_TRUE(input.getKeyUp(Key::E));
    // The down edge lasts one frame, while the button stays held because the script never releases
    // it. The player is finished all the same: it has no action left to apply.
    EXPECT_FALSE(virtualInput.wentDown("Interact"));
    EXPECT_TRUE(virtualInput.held("Interact"));
    EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayback, TapHoldsTheButtonForExactlyOneFrame) {
    load("0.04 tap Pause\n");
    frame();
    EXPECT_FALSE(virtualInput.held("Pause"));
    frame();
    EXPECT_TRUE(virtualInput.held("Pause"));
    EXPECT_TRUE(virtualInput.wentDown("Pause"));
    // A tap is one line in the script but two steps in playback. The press comes in the second
    // frame, at 0.04, and the release in the frame after it, so the player may not report that it
    // is done in between.
    EXPECT_FALSE(player->finished());  // the release is still to come
    frame();
    EXPECT_FALSE(virtualInput.held("Pause"));
    EXPECT_FALSE(virtualInput.wentDown("Pause"));
    EXPECT_TRUE(virtualInput.wentUp("Pause"));
    EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlayback, ActionsDueTogetherAllApplyInFileOrder) {
    // A late first frame (the clock jumped) must still apply everything it reached, in order.
    load(
        "0 axis Horizontal 0.5\n0.01 axis Horizontal -1\n0.02 touch begin 0 100 50\n"
        "0.02 touch end 0\n0.5 press Drop\n");
    // This frame's clock is 0.02 and reaches the first four actions. Of the two axis values the
    // later one, -1, must win. Nobody registered Horizontal beforehand, so playing the action also
    // has to make the axis exist.
    frame();
    EXPECT_TRUE(virtualInput.hasAxis("Horizontal"));
    EXPECT_EQ(virtualInput.axis("Horizontal"), -1.0f);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    frame();
    // The touch began and ended within one frame, yet it is seen as Began first and as Ended one
    // frame later, so code that polls once per frame does not miss it.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(virtualInput.held("Drop"));
    EXPECT_FALSE(player->finished());
}

TEST_F(ScriptPlayback, AnAxisAlreadyRegisteredIsSetNotRegisteredAgain) {
    // Listens before the axis is registered, so a complaint from either the test's own
    // registration or the script's would be caught.
    LogCapture log;
    ASSERT_TRUE(virtualInput.registerAxis("Vertical"));
    load("0 axis Vertical 0.25\n");
    frame();
    EXPECT_EQ(virtualInput.axis("Vertical"), 0.25f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ScriptPlayback, MouseMovesBecomeTheLookAxes) {
    load("0 mouse to 100 100\n0.03 mouse move 20 -10\n");
    frame();
    // The move at 0.03 is due in this second frame, at 0.04. The look axes hold only its 20 and
    // -10, without the earlier jump to 100, 100, while the position adds up to 100 + 20 = 120 and
    // 100 - 10 = 90.
    frame();
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 20 * Input::kMouseAxisScale);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -10 * Input::kMouseAxisScale);
    EXPECT_EQ(input.mousePosition(), (Vec2{120, 90}));
}

}  // namespace
}  // namespace samerti
