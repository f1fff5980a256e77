// Touch input played with scripted fingers on the headless screen (1280 x 720): the look area,
// the walking joystick and its snapping, the on-screen buttons, the game joystick, and which
// scheme listens to what.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/UiRect.h"
#include "game/enemy/HidePlace.h"
#include "game/player/InputManager.h"
#include "game/player/JoystickControll.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

constexpr float kReleased = 3.2f;  // the level frees the player after its lives screen

ScenarioOptions touchLevel(std::string input, ControlScheme controls = ControlScheme::Touch) {
    ScenarioOptions o;
    o.scene = "tests/scenes/player.json";
    o.input = std::move(input);
    o.frameDt = 0.02f;
    o.controls = controls;
    return o;
}

// The look area starts right of 40 % of the width (512 px); a touch turns the view by its
// movement x sensitivty (2) x the physics step (0.02 s), only in the frames it moves.
TEST(TouchLook, OnlyMovingTouchesRightOfTheBoundAndOffTheControlsTurnTheView) {
    struct Case {
        const char* what;
        const char* fingers;
        Vec2 look;
    };
    const Case cases[] = {
        {"exactly on the bound", "3.5 touch begin 1 462 400\n3.6 touch move 1 512 400\n", {0, 0}},
        {"just right of it", "3.5 touch begin 1 463 400\n3.6 touch move 1 513 400\n", {2, 0}},
        {"left half", "3.5 touch begin 1 100 600\n3.6 touch move 1 300 500\n", {0, 0}},
        {"up pitches the view up",
         "3.5 touch begin 1 800 400\n3.6 touch move 1 800 450\n",
         {0, -2}},
        {"held still", "3.5 touch begin 1 800 400\n", {0, 0}},
        {"on a button", "3.5 touch begin 1 1160 120\n3.6 touch move 1 1170 130\n", {0, 0}},
        {"two fingers add up",
         "3.5 touch begin 1 800 400\n3.5 touch begin 2 900 300\n3.6 touch move 1 850 400\n3.6 "
         "touch move 2 950 300\n",
         {4, 0}},
        {"beginning and ending do not turn",
         "3.5 touch begin 1 700 400\n3.6 touch end 1\n3.7 touch begin 2 1000 400\n",
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s(touchLevel(c.fingers));
        PlayerController& p = s.get<PlayerController>("Player");
        s.seconds(4);
        EXPECT_FALSE(p.pc);
        EXPECT_NEAR(p.Look.x, c.look.x, 1e-4);
        EXPECT_NEAR(p.Look.y, c.look.y, 1e-4);
    }
}

// The widget sits at (200, 200), 240 px wide: a finger 100 px from its centre is 0.83 of the
// way to the edge.
TEST(TouchWalk, TheJoystickWalksThePlayerWithItsSnappingAtItsAngles) {
    struct Case {
        bool snap;
        float degreesFromUp;  // clockwise
        Vec2 expected;        // Move / speed
    };
    const float reach = 100.0f / 120.0f;
    const Case cases[] = {
        {false, 0, {0, reach}}, {false, 90, {reach, 0}}, {true, 45, {1, 1}},   {true, 10, {0, 1}},
        {true, 90, {1, 0}},     {true, 135, {1, -1}},    {true, 180, {0, -1}}, {true, 300, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesFromUp);
        const float a = c.degreesFromUp * kDeg2Rad;
        const std::string to =
            std::to_string(200 + 100 * std::sin(a)) + " " + std::to_string(200 + 100 * std::cos(a));
        Scenario s(touchLevel("3.5 touch begin 1 200 200\n3.6 touch move 1 " + to +
                              "\n4.5 touch end 1\n"));
        auto& stick = s.get<JoystickWidget>("Joystick");
        stick.snapX = stick.snapY = c.snap;
        PlayerController& p = s.get<PlayerController>("Player");
        const Vec3 start = s.find("Player").transform().position();
        s.seconds(4);
        EXPECT_NEAR(p.Move.x, c.expected.x * p.speed, 1e-3);
        EXPECT_NEAR(p.Move.y, c.expected.y * p.speed, 1e-3);
        EXPECT_GT(length(s.find("Player").transform().position() - start), 0.5f);
        EXPECT_NEAR(p.Look.x, 0, 1e-4);  // the joystick finger does not turn the view
        s.seconds(0.6f);
        EXPECT_EQ(p.Move, Vec2{});  // released
    }
}

TEST(TouchButtons, TheCrouchAndUnhideButtonsActOncePerTouch) {
    Scenario s(touchLevel("3.5 touch begin 3 1160 120\n4 touch end 3\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(4.5f);
    EXPECT_TRUE(p.crouch);  // held for half a second: one press
    s.get<HidePlace>("Ranjang").Interact();
    s.play("0.1 touch begin 4 840 120\n0.2 touch end 4\n");
    s.seconds(0.4f);
    EXPECT_FALSE(p.hidePlace);
    EXPECT_FALSE(p.crouch);
}

// The host's --controls decides which input the player listens to.
TEST(ControlSchemes, EachSchemeListensToItsOwnInput) {
    struct Case {
        ControlScheme controls;
        const char* script;
        bool walks;
        bool turns;
    };
    const Case cases[] = {
        {ControlScheme::Pc, "3.5 key down W\n3.5 mouse down 1\n3.5 mouse move 30 0\n", true, true},
        {ControlScheme::Touch, "3.5 key down W\n3.5 mouse down 1\n3.5 mouse move 30 0\n", false, false},
        {ControlScheme::Touch,
         "3.5 touch begin 1 200 200\n3.6 touch move 1 200 280\n3.6 touch begin 2 800 400\n3.7 "
         "touch move 2 900 400\n",
         true, true},
        {ControlScheme::Pc,
         "3.5 touch begin 1 200 200\n3.6 touch move 1 200 280\n3.6 touch begin 2 800 400\n3.7 "
         "touch move 2 900 400\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Scenario s(touchLevel(c.script, c.controls));
        PlayerController& p = s.get<PlayerController>("Player");
        EXPECT_EQ(p.pc, c.controls == ControlScheme::Pc);
        const Vec3 start = s.find("Player").transform().position();
        s.seconds(4.5f);
        EXPECT_EQ(length(s.find("Player").transform().position() - start) > 0.5f, c.walks);
        EXPECT_EQ(p.Look.x != 0, c.turns);
    }
}

// ---- the game joystick and button (tests/scenes/player-tombol.json) ----------------------------

ScenarioOptions buttons(std::string input) {
    ScenarioOptions o;
    o.scene = "tests/scenes/player-tombol.json";
    o.input = std::move(input);
    o.controls = ControlScheme::Touch;
    return o;
}

// The stick is 200 x 200 at (200, 200); its value is the offset over the size, normalised when
// longer than 1, and the knob follows at value x half the size.
TEST(GameJoystick, DraggingWritesTheAxesAndReleasingClearsThem) {
    struct Case {
        const char* drag;
        Vec2 value;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"250 200", {0.25f, 0}}, {"200 150", {0, -0.25f}},
        {"500 500", {d, d}},  // beyond the border: unit length along the drag
        {"200 200", {0, 0}},  // the exact centre
        {"0 200", {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Scenario s(buttons(std::string("0.1 touch begin 1 200 200\n0.2 touch move 1 ") + c.drag +
                           "\n0.5 touch end 1\n"));
        s.seconds(0.4f);
        const VirtualInput& axes = s.virtualInput();
        EXPECT_NEAR(axes.axis("Horizontal"), c.value.x, 1e-4);
        EXPECT_NEAR(axes.axis("Vertical"), c.value.y, 1e-4);
        EXPECT_NEAR(s.get<JoystickControll>("Stik").value().x, c.value.x, 1e-4);
        const Vec2 knob = s.get<UiRect>("Kenop").anchoredPosition;
        EXPECT_NEAR(knob.x, c.value.x * 100, 1e-3);
        EXPECT_NEAR(knob.y, c.value.y * 100, 1e-3);
        s.seconds(0.3f);
        EXPECT_EQ(axes.axis("Horizontal"), 0);
        EXPECT_EQ(axes.axis("Vertical"), 0);
        EXPECT_EQ(s.get<UiRect>("Kenop").anchoredPosition, Vec2{});
    }
}

TEST(GameJoystick, OwnsItsAxesWhileEnabledAndLeavesAScriptsAxisAlone) {
    {
        Scenario s(buttons(""));
        s.frame();
        EXPECT_TRUE(s.virtualInput().hasAxis("Horizontal"));
        EXPECT_TRUE(s.virtualInput().hasAxis("Vertical"));
        s.get<JoystickControll>("Stik").setEnabled(false);
        EXPECT_FALSE(s.virtualInput().hasAxis("Horizontal"));
        EXPECT_FALSE(s.virtualInput().hasAxis("Vertical"));
    }
    {
        Scenario s(buttons(""));
        s.get<JoystickControll>("Stik").setEnabled(false);
        s.play("0 axis Vertical 0.5\n0.1 touch begin 1 200 200\n0.2 touch move 1 200 300\n");
        s.frame();
        s.get<JoystickControll>("Stik").setEnabled(true);
        s.seconds(0.4f);
        EXPECT_FLOAT_EQ(s.virtualInput().axis("Vertical"), 0.5f);  // the script's
        s.get<JoystickControll>("Stik").setEnabled(false);
        EXPECT_TRUE(s.virtualInput().hasAxis("Vertical"));
    }
}

TEST(GameButton, HoldingPressesOnceAndLiftingReleases) {
    Scenario s(
        buttons("0.1 touch begin 1 1130 150\n0.1 touch begin 2 1150 160\n0.5 touch end 1\n0.6 "
                "touch end 2\n"));
    int downs = 0;
    bool heldAfterFirstLift = false;
    while (s.world().time().unscaledTime() < 0.8) {
        s.frame();
        downs += s.virtualInput().wentDown("Interact");
        if (std::abs(s.world().time().unscaledTime() - 0.55) < 0.01)
            heldAfterFirstLift = s.virtualInput().held("Interact");
    }
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(heldAfterFirstLift);  // the first lift releases the button
    EXPECT_FALSE(s.virtualInput().held("Interact"));
}

}  // namespace
}  // namespace samerti::test
