// The player's body played through the test level tests/scenes/player.json: walking, looking,
// crouching, falling, hiding, being caught, the two trigger volumes, and what the scene checker
// refuses.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterMover.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/enemy/HidePlace.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "game/world/Inventory.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Besides being loaded by level(), this scene is parsed as JSON by the checker test at the end,
// which damages a copy for each case. The object names, coordinates and clip names expected below
// all come from it, so an edit to the scene can shift the numbers here.
constexpr const char* kLevel = "tests/scenes/player.json";

// The level frees the player 3 seconds after it starts (the lives screen).
constexpr float kReleased = 3.2f;

// Times in this script count from the start of the scene, so input meant for a freed player begins
// after kReleased. A script handed to play() later counts from that call instead: "0 tap Crouch"
// there means at once.
ScenarioOptions level(std::string input = "", float frameDt = 0.02f) {
    ScenarioOptions o;
    o.scene = kLevel;
    o.input = std::move(input);
    o.frameDt = frameDt;
    return o;
}

// The position is the middle of the standing body, not the feet: on the floor at height 0 it reads
// about 1.01, half the 2-high capsule plus a small gap.
Vec3 where(const Scenario& s) { return s.find("Player").transform().position(); }

void teleport(Scenario& s, Vec3 position) { s.find("Player").transform().setPosition(position); }

// ---- walking ------------------------------------------------------------------------------------

TEST(PlayerWalk, KeysAndScriptedAxesMoveTheBodyAtItsSpeed) {
    struct Case {
        const char* script;
        Vec3 direction;
    };
    // The first two cases go through the keys and their gradual axes, the last two set the axes
    // outright. The diagonal sets both to 1: summed, it would cover 2 s x 3 x 1.41 = 8.5 units,
    // far outside the 5.7 +- 0.35 accepted below.
    for (const Case& c : {Case{"3.5 key down W\n5.5 key up W\n", {0, 0, 1}},
                          Case{"3.5 key down A\n5.5 key up A\n", {-1, 0, 0}},
                          Case{"3.5 axis Vertical 1\n5.5 axis Vertical 0\n", {0, 0, 1}},
                          Case{"3.5 axis Horizontal 1\n3.5 axis Vertical 1\n5.5 axis Vertical "
                               "0\n5.5 axis Horizontal 0\n",
                               normalized(Vec3{1, 0, 1})}}) {
        SCOPED_TRACE(c.script);
        Scenario s(level(c.script));
        s.seconds(kReleased);
        const Vec3 start = where(s);
        // Measures from 3.2 s to 6.0 s, so the whole press from 3.5 to 5.5 falls inside, along
        // with the time the key axes need to sink back to zero.
        s.seconds(2.8f);
        const Vec3 moved = where(s) - start;
        // 2 s of input at 3 units per second (the key axes take a third of a second to rise);
        // the diagonal is held to the speed, not summed.
        EXPECT_NEAR(length(Vec3{moved.x, 0, moved.z}), 5.7f, 0.35f);
        // A dot product above 0.999 leaves about 2.5 degrees of drift. The distance check alone
        // would accept a walk in the wrong direction.
        EXPECT_GT(dot(normalized(Vec3{moved.x, 0, moved.z}), c.direction), 0.999f);
        EXPECT_NEAR(moved.y, 0, 0.02f);
    }
}

// The ramp rises toward +x from the floor (x = -13.4) to its top end (x = -7.3, 2.2 high).
TEST(PlayerWalk, UpAndDownTheSlopeSheStaysOnTheGround) {
    // `rise` is the sign of the expected height change. Multiplying by it lets one comparison
    // serve both ways: climbing 1.2 gives 1.2 x 1, descending 1.2 gives -1.2 x -1.
    struct Case {
        float yaw;
        Vec3 from;
        float rise;
    };
    for (const Case& c : {Case{90, {-12.5f, 1.35f, 0}, 1}, Case{270, {-8, 2.9f, 0}, -1}}) {
        SCOPED_TRACE(c.yaw);
        Scenario s(level());
        PlayerController& p = s.get<PlayerController>("Player");
        s.seconds(kReleased);
        teleport(s, c.from);
        // The yaw goes into Look rather than the transform, because an unfrozen player has her
        // body turned to Look.x every frame and a rotation set on the transform would be lost.
        p.Look.x = c.yaw;
        s.frames(5);
        // canBeCatchen serves here as the sign that she stands on the ground. It has to hold
        // before the walk begins, or the loop below would fail because of the teleport and not
        // because of the slope.
        ASSERT_TRUE(p.canBeCatchen);
        const float startY = where(s).y;
        s.play("0 key down W\n1.5 key up W\n");
        bool alwaysGrounded = true;
        // 75 frames of 0.02 s are the 1.5 s the key is held. The flag is gathered on every frame,
        // since a body that hops down the ramp can be back on the ground by the last one.
        for (int i = 0; i < 75; ++i) {
            s.frame();
            alwaysGrounded = alwaysGrounded && p.canBeCatchen;
        }
        EXPECT_TRUE(alwaysGrounded);
        EXPECT_GT((where(s).y - startY) * c.rise, 1.0f);
    }
}

TEST(PlayerWalk, WalkingPlaysTheBobAndHidesTheHelpButtonStandingStillPlaysIdle) {
    Scenario s(level("3.5 key down W\n5 key up W\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    ClipPlayer& camera = s.get<ClipPlayer>("Kamera");
    s.seconds(kReleased);
    EXPECT_FALSE(p.playerMoving);
    EXPECT_EQ(camera.currentClipName(), "KameraDiam");
    EXPECT_TRUE(s.find("TombolBantuan").activeSelf());
    s.seconds(1.5f);
    EXPECT_TRUE(p.playerMoving);
    EXPECT_EQ(camera.currentClipName(), "KameraJalan");
    // The bob's playback speed follows the walking speed: 3 x 0.25 = 0.75.
    EXPECT_FLOAT_EQ(camera.clipSpeed("KameraJalan"), 3 * 0.25f);
    EXPECT_FALSE(s.find("TombolBantuan").activeSelf());
    // The bob's clip event steps the footsteps, at walking volume.
    EXPECT_FLOAT_EQ(p.AS->volume, 3.0f / 6);
    s.seconds(1);
    EXPECT_FALSE(p.playerMoving);
    EXPECT_EQ(camera.currentClipName(), "KameraDiam");
    EXPECT_FALSE(s.find("TombolBantuan").activeSelf());
}

// W stays down for the whole test, so the walk resumes as soon as lockedMovement is cleared,
// without a new press. The turn is 50 pixels x 0.1 x sensitivty 2 = 10 degrees.
TEST(PlayerWalk, LockedMovementStopsWalkingButNotLooking) {
    Scenario s(level("3.5 key down W\n3.5 mouse down 1\n3.5 mouse move 50 0\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(kReleased);
    p.lockedMovement = true;
    const Vec3 start = where(s);
    s.seconds(1);
    EXPECT_NEAR(length(where(s) - start), 0, 1e-3);
    EXPECT_FLOAT_EQ(p.Look.x, 5 * 2.0f);
    p.lockedMovement = false;
    s.seconds(0.5f);
    EXPECT_GT(length(where(s) - start), 0.5f);
}

// The freeze is set at 3.2 s, ahead of all the scripted input at 3.5 s. An item is put in the hand
// first because a Drop with empty hands would leave nothing to see.
TEST(PlayerWalk, FrozenPlayerNeitherMovesNorLooksNorActsOnButtons) {
    Scenario s(level("3.5 key down W\n3.5 mouse down 1\n3.5 mouse move 50 30\n3.5 tap Crouch\n3.5 tap Drop\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    Inventory& hand = s.get<Inventory>("Player");
    s.seconds(kReleased);
    hand.AddItem(3, &s.find("Screwdriver"));
    p.locked = true;
    const Vec3 start = where(s);
    s.seconds(1);
    EXPECT_NEAR(length(where(s) - start), 0, 1e-3);
    EXPECT_EQ(p.Look, Vec2{});
    EXPECT_FALSE(p.crouch);
    EXPECT_EQ(hand.CurrentItemID, 3);
    // Released later, the presses made while frozen do not come back.
    p.locked = false;
    // Time for a stored press to surface: if Crouch or Drop had been remembered during the freeze,
    // it would act in these frames.
    s.seconds(0.2f);
    EXPECT_FALSE(p.crouch);
    EXPECT_EQ(hand.CurrentItemID, 3);
}

// ---- looking ------------------------------------------------------------------------------------

// The look is applied once per frame from the frame's mouse movement, whether frames are shorter
// or longer than the physics step, and scaled by sensitivty and the stored "Sensitivity".
TEST(PlayerLook, MouseTurnsBodyAndCameraByTheFramesMovementOnce) {
    // A case without a stored value checks the default factor of 1. With 0.5 stored the scale is 2
    // x 0.5 = 1, so Look ends at (3, 5); with 1.5 it is 3, giving (9, 15).
    struct Case {
        float frameDt;
        std::optional<float> storedSensitivity;
        float expectedScale;  // sensitivty (2) times the stored value
    };
    for (const Case& c :
         {Case{0.02f, std::nullopt, 2}, Case{0.01f, std::nullopt, 2}, Case{0.05f, std::nullopt, 2},
          Case{0.02f, 0.5f, 1}, Case{0.01f, 1.5f, 3}}) {
        SCOPED_TRACE(c.frameDt);
        // Two moves of different size and opposite sign: 4 - 1 = 3 comes out only if each is
        // counted exactly once. A move applied twice in a long frame, or lost in a short one,
        // changes the sum.
        ScenarioOptions o = level("3.5 mouse down 1\n3.5 mouse move 40 -50\n4 mouse move -10 0\n", c.frameDt);
        if (c.storedSensitivity)
            o.beforeLoad = [v = *c.storedSensitivity](Scenario& s) {
                // Stored before the scene loads, so the value is already in place when the
                // player's components start.
                s.settings().setFloat("Sensitivity", v);
            };
        Scenario s(o);
        PlayerController& p = s.get<PlayerController>("Player");
        s.seconds(4.5f);
        // "Mouse X" reads pixels x 0.1: 4 then -1; "Mouse Y" -5 pitches the view down.
        EXPECT_NEAR(p.Look.x, 3 * c.expectedScale, 1e-4);
        EXPECT_NEAR(p.Look.y, 5 * c.expectedScale, 1e-4);
        // Compared as angles on a circle, because Euler angles read back from a transform may
        // differ from Look by a full turn.
        EXPECT_NEAR(deltaAngle(s.find("Player").transform().eulerAngles().y, 3 * c.expectedScale),
                    0, 1e-3);
        EXPECT_NEAR(
            deltaAngle(s.find("Kamera").transform().localEulerAngles().x, 5 * c.expectedScale), 0,
            1e-3);
    }
}

// In a window the cursor is free and clicks the on-screen buttons: moving it to one must not turn
// her. So a free cursor turns the view only while dragged, with the right button anywhere or
// with the left one pressed away from the controls; a captured cursor turns it with every move.
TEST(PlayerLook, AFreeCursorTurnsTheViewOnlyWhileDragged) {
    // Each script is played from the moment she is free, with times counted from there. In the
    // left-button cases the jump to the start point comes before the press, so only the 40 pixels
    // moved afterwards can turn her.
    struct Case {
        const char* name;
        bool captured;
        std::string input;  // BUTTON stands for the help button's middle
        bool turns;
    };
    const Case cases[] = {
        {"a plain move", false, "0 mouse to 900 400\n0.1 mouse move 40 0\n", false},
        {"to a button and a click", false, "0 mouse to BUTTON\n0.1 mouse down 0\n0.15 mouse up 0\n",
         false},
        {"a right drag", false, "0 mouse down 1\n0 mouse move 40 0\n0.1 mouse up 1\n", true},
        {"a left drag off the controls", false,
         "0 mouse to 900 400\n0.05 mouse down 0\n0.1 mouse move 40 0\n0.2 mouse up 0\n", true},
        {"a left drag from a button", false,
         "0 mouse to BUTTON\n0.05 mouse down 0\n0.1 mouse move 40 0\n0.2 mouse up 0\n", false},
        {"a move after the drag", false,
         "0 mouse down 1\n0.05 mouse up 1\n0.1 mouse move 40 0\n", false},
        {"a captured cursor's move", true, "0 mouse move 40 0\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(level());
        s.seconds(3.5f);  // the lives screen has let her go
        if (c.captured) s.world().service<Input>().setCursorLocked(true);
        // The button's middle is taken from the layout while the scene runs, so these cases keep
        // aiming at the button if it is moved in the scene.
        const Vec2 button =
            s.world().service<Ui>().screenRect(s.get<UiRect>("TombolBantuan")).center();
        std::string input = c.input;
        // Replaces one occurrence only, which suits the scripts above: none uses BUTTON more than
        // once. The coordinates are cut to whole pixels, close enough to the middle to stay on the
        // button.
        if (const size_t at = input.find("BUTTON"); at != std::string::npos)
            input.replace(at, 6, std::to_string(int(button.x)) + " " + std::to_string(int(button.y)));
        const PlayerController& p = s.get<PlayerController>("Player");
        const float before = p.Look.x;
        s.play(input);
        s.seconds(0.4f);
        if (c.turns)
            EXPECT_NEAR(p.Look.x - before, 8, 1e-3);  // 40 pixels x 0.1 x sensitivty 2
        else
            EXPECT_FLOAT_EQ(p.Look.x, before);
    }
}

// 1000 pixels up would be 1000 x 0.1 x 2 = 200 degrees, stopped at -80. The 10 pixels back are 2
// degrees, hence -78. Had the surplus been kept, the pitch would be at -198 and the view would
// still stick at -80.
TEST(PlayerLook, PitchStopsAtItsLimitsWithoutGatheringBeyondThem) {
    Scenario s(level("3.5 mouse down 1\n3.5 mouse move 0 1000\n4 mouse move 0 -10\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(3.8f);
    EXPECT_FLOAT_EQ(p.Look.y, -80);
    s.seconds(0.5f);
    EXPECT_FLOAT_EQ(p.Look.y, -78);  // moving back turns the view at once
}

// While the game stands still the look and the Crouch and Drop presses wait with it: none of
// them acts when play resumes.
TEST(PlayerLook, PausedGameNeitherTurnsNorTakesPresses) {
    // The first Pause tap stops the game at 3.5 s and the second resumes it at 4. Script time runs
    // on while the game's time scale is 0, otherwise the second tap would never come.
    Scenario s(
        level("3.5 tap Pause\n3.8 mouse down 1\n3.8 mouse move 40 0\n3.8 tap Crouch\n3.8 tap Drop\n4 tap Pause\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    Inventory& hand = s.get<Inventory>("Player");
    s.seconds(3.4f);
    // Given at 3.4 s, just before the pause, so that a Drop acting late would show as an empty
    // hand.
    hand.AddItem(3, &s.find("Screwdriver"));
    s.seconds(0.5f);
    EXPECT_FLOAT_EQ(s.world().time().timeScale(), 0);
    s.seconds(0.5f);
    EXPECT_FLOAT_EQ(s.world().time().timeScale(), 1);
    EXPECT_FLOAT_EQ(p.Look.x, 0);
    EXPECT_FALSE(p.crouch);
    EXPECT_EQ(hand.CurrentItemID, 3);
}

// ---- crouching ----------------------------------------------------------------------------------

TEST(PlayerCrouch, EachPressTogglesOnceWhateverTheFrameLength) {
    // Frames both shorter and longer than a physics step. A press handled in the step could be
    // missed by a short frame or taken several times in a long one, and an even number of toggles
    // would leave her standing as if nothing had happened.
    for (float frameDt : {0.005f, 0.02f, 0.05f, 0.11f}) {
        SCOPED_TRACE(frameDt);
        Scenario s(level("3.5 tap Crouch\n", frameDt));
        PlayerController& p = s.get<PlayerController>("Player");
        CharacterMover& mover = s.get<CharacterMover>("Player");
        s.seconds(kReleased);
        EXPECT_TRUE(p.imageStand->enabled());
        // Long enough for the change of height to finish: on a button press the capsule and camera
        // glide to their new values, unlike on entering a hiding place, where they jump.
        s.seconds(1.5f);
        EXPECT_TRUE(p.crouch);
        EXPECT_FLOAT_EQ(p.moveSpeed, 1.5f);
        EXPECT_FALSE(p.imageStand->enabled());
        EXPECT_TRUE(p.imageCrouch->enabled());
        // Standing, the capsule is 2 high around 0; crouched, 1 high around -0.5. Both reach down
        // to -1, so the feet neither sink into the floor nor leave it.
        EXPECT_NEAR(mover.height(), 1, 0.01f);
        EXPECT_NEAR(mover.center.y, -0.5f, 0.01f);  // the capsule's bottom stays put
        EXPECT_NEAR(s.find("Kamera").transform().localPosition().y, 0.2f, 0.01f);
        s.play("0 tap Crouch\n");
        s.seconds(1.5f);
        EXPECT_FALSE(p.crouch);
        EXPECT_FLOAT_EQ(p.moveSpeed, 3);
        EXPECT_TRUE(p.imageStand->enabled());
        EXPECT_FALSE(p.imageCrouch->enabled());
        EXPECT_NEAR(mover.height(), 2, 0.01f);
        EXPECT_NEAR(s.find("Kamera").transform().localPosition().y, 0.8f, 0.01f);
    }
}

TEST(PlayerCrouch, InTheAirCrouchDoesNothingButDropWorks) {
    Scenario s(level());
    PlayerController& p = s.get<PlayerController>("Player");
    Inventory& hand = s.get<Inventory>("Player");
    s.seconds(kReleased);
    hand.AddItem(3, &s.find("Screwdriver"));
    // 30 units up, she cannot land within the 0.3 s of the test. Both buttons are tapped at the
    // same moment, so the difference in outcome comes from the button and not from the timing.
    teleport(s, {0, 30, 0});
    s.play("0.1 tap Crouch\n0.1 tap Drop\n");
    s.seconds(0.3f);
    EXPECT_FALSE(s.get<CharacterMover>("Player").isGrounded());
    EXPECT_FALSE(p.crouch);
    EXPECT_EQ(hand.CurrentItemID, -1);
}

TEST(PlayerCrouch, LowCeilingKeepsThePlayerCrouched) {
    Scenario s(level("3.5 tap Crouch\n4 key down W\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(4);
    ASSERT_TRUE(p.crouch);
    // Crouched she moves at 1.5 units per second, so the 10 s limit is enough for up to 15 units.
    // Past z = 10 she is under the low ceiling.
    ASSERT_TRUE(s.until([&] { return where(s).z > 10; }, 10));
    // She stops before the tap, so she is still under the ceiling when the request to stand is
    // judged.
    s.play("0 key up W\n0.1 tap Crouch\n");
    s.seconds(1);
    EXPECT_TRUE(p.crouch);
    EXPECT_NEAR(s.get<CharacterMover>("Player").height(), 1, 0.01f);
    // Out from under it she stands.
    teleport(s, {0, 1.01f, 0});
    s.play("0.2 tap Crouch\n");
    s.seconds(1);
    EXPECT_FALSE(p.crouch);
}

// Standing up needs strictly more headroom than normalHeight; with nothing above, the headroom
// counts as 3.
TEST(PlayerCrouch, HeadroomEqualToNormalHeightIsNotEnough) {
    Scenario s(level("3.5 tap Crouch\n"));
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(4.5f);
    ASSERT_TRUE(p.crouch);
    EXPECT_FLOAT_EQ(p.CheckDistance(), 3);
    teleport(s, {0, 1.01f, 10});
    s.frames(2);
    // Comes to about 1.09 here. That is less than the usual normalHeight of 2, which is why the
    // crouch holds under this ceiling.
    const float headroom = p.CheckDistance();
    EXPECT_NEAR(headroom, 1.6f - 0.1f - 0.01f - 0.4f, 0.05f);  // ceiling bottom - feet - radius
    // Setting the limit to the measured headroom itself gives exact equality, which no placement
    // of the ceiling could promise.
    p.normalHeight = headroom;
    p.SetCrouch();
    EXPECT_TRUE(p.crouch);
    // The nearest float below the headroom: the smallest margin there can be, and already enough
    // to stand up.
    p.normalHeight = std::nextafter(headroom, 0.0f);
    p.SetCrouch();
    EXPECT_FALSE(p.crouch);
}

// ---- falling ------------------------------------------------------------------------------------

// Airborne, the body falls at the constant `gravity`; falling at 7 or faster injures on landing.
TEST(PlayerFall, FallingAtSevenOrFasterBreaksTheLegsOnLanding) {
    // One value just under the limit, the limit itself and one well above, so a change from "at
    // least 7" to "more than 7" is caught by the middle case.
    for (float gravity : {6.9f, 7.0f, 12.0f}) {
        SCOPED_TRACE(gravity);
        Scenario s(level());
        PlayerController& p = s.get<PlayerController>("Player");
        s.seconds(kReleased);
        p.gravity = gravity;
        // On top of a ledge 6 units high (6 + 1.01). The D key then walks her off its edge toward
        // +x.
        teleport(s, {20, 7.01f, 0});
        s.play("0.2 key down D\n1 key up D\n");
        // At 7 units per second the 6-unit drop takes under 0.9 s, so she lands within the first 2
        // s, and less than the 4 s of legsFixTime has passed when the injury is checked. The 4 s
        // waited further down then carry every injured case past the recovery.
        s.seconds(4);
        const bool injured = gravity >= 7;
        EXPECT_NEAR(where(s).y, 1.01f, 0.05f);
        EXPECT_EQ(p.lockedMovement, injured);
        EXPECT_EQ(p.crouch, injured);
        EXPECT_EQ(s.get<ClipPlayer>("Darah").currentClipName(), injured ? "DarahDenyut" : "");
        if (!injured) continue;
        EXPECT_FLOAT_EQ(p.moveSpeed, 1.5f);
        EXPECT_TRUE(p.imageCrouch->enabled());
        EXPECT_NEAR(s.get<CharacterMover>("Player").height(), 1, 1e-3);
        // legsFixTime (4 s) after landing she may walk again, still crouched; the blood fades.
        s.seconds(4);
        EXPECT_FALSE(p.lockedMovement);
        EXPECT_TRUE(p.crouch);
        EXPECT_EQ(s.get<ClipPlayer>("Darah").currentClipName(), "DarahHilang");
    }
}

TEST(PlayerFall, HidingDuringTheInjuryCancelsTheRecovery) {
    Scenario s(level());
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(kReleased);
    // The injury is started directly, without a fall, so its 4 s run from a known moment: 1 s
    // passes here and 5 s more in the bed, well past the point of recovery.
    p.PlayerLegsBreak();
    s.seconds(1);
    s.get<HidePlace>("Ranjang").Interact();
    s.seconds(5);
    // Hiding locks the movement too, but a recovery left running would have released it at 4 s and
    // faded the blood. The clip still pulsing shows that it never ran.
    EXPECT_TRUE(p.lockedMovement);
    EXPECT_EQ(s.get<ClipPlayer>("Darah").currentClipName(), "DarahDenyut");
    s.play("0 tap Unhide\n");
    s.seconds(0.2f);
    EXPECT_FALSE(p.lockedMovement);
}

// ---- hiding -------------------------------------------------------------------------------------

TEST(PlayerHide, InsideTheLookStaysWithinTheHidingPlacesLimitsAndLeavingRestoresAll) {
    Scenario s(level());
    PlayerController& p = s.get<PlayerController>("Player");
    CharacterMover& mover = s.get<CharacterMover>("Player");
    s.seconds(kReleased);
    // Called directly instead of through the interaction ray. The checks that follow it run before
    // the next frame, so they hold what entering does at once.
    s.get<HidePlace>("Ranjang").Interact();
    EXPECT_TRUE(p.crouch);
    EXPECT_TRUE(p.lockedMovement);
    EXPECT_TRUE(p.imageExitHidePlace->enabled());
    EXPECT_FLOAT_EQ(mover.height(), 1);  // at once
    EXPECT_FLOAT_EQ(s.find("Kamera").transform().localPosition().y, 0.2f);
    EXPECT_FLOAT_EQ(p.moveSpeed, 3);  // speed and button faces are left alone
    EXPECT_TRUE(p.imageStand->enabled());
    s.frame();
    // The entry faces yaw 90; the bed allows 90 - 60 to 90 + 60, pitch -20 to 30.
    EXPECT_NEAR(s.find("Player").transform().eulerAngles().y, 90, 1e-3);
    // 5000 pixels are 1000 degrees of turn, enough to hit the limits from anywhere, and the second
    // move is twice as large the other way. W is held from 0.6 to 1.1 s, around the moment the
    // position is noted at 0.8 s.
    s.play("0 mouse down 1\n0 mouse move 5000 -5000\n0.5 mouse move -10000 10000\n0.6 key down W\n1.1 key up W\n");
    s.seconds(0.3f);
    EXPECT_NEAR(p.Look.x, 150, 1e-3);
    EXPECT_NEAR(p.Look.y, 30, 1e-3);
    s.seconds(0.5f);
    EXPECT_NEAR(p.Look.x, 30, 1e-3);
    EXPECT_NEAR(p.Look.y, -20, 1e-3);
    const Vec3 inside = where(s);
    s.seconds(0.5f);
    EXPECT_NEAR(length(where(s) - inside), 0, 1e-3);  // no walking while hidden

    s.seconds(0.2f);
    s.play("0 tap Unhide\n");
    s.seconds(0.1f);
    EXPECT_FALSE(p.hidePlace);
    EXPECT_FALSE(p.crouch);
    EXPECT_FALSE(p.lockedMovement);
    EXPECT_FALSE(p.imageExitHidePlace->enabled());
    EXPECT_FLOAT_EQ(mover.height(), 2);
    EXPECT_NEAR(distance(where(s), Vec3{10, 1.01f, -8}), 0, 0.02f);
    // Outside she faces the way the hiding place let her out, and looks freely again.
    EXPECT_NEAR(deltaAngle(s.find("Player").transform().eulerAngles().y, 180), 0, 1e-3);
    s.play("0 mouse down 1\n0 mouse move 600 0\n");
    s.seconds(0.1f);
    // 600 pixels x 0.1 x 2 = 120 degrees on top of the exit's 180. The result of 300 lies outside
    // the bed's 30 to 150, so those limits are gone, and Look.x is not wrapped.
    EXPECT_NEAR(p.Look.x, 180 + 120, 1e-3);
}

// ---- caught -------------------------------------------------------------------------------------

TEST(PlayerCaught, InTheOpenAndInABedTheKillSequenceTakesALife) {
    struct Case {
        bool inBed;
        const char* cameraClip;
        float killTime;
    };
    for (const Case& c : {Case{false, "KameraPukul", 3}, Case{true, "KameraRanjang", 4}}) {
        SCOPED_TRACE(c.cameraClip);
        Scenario s(level());
        PlayerController& p = s.get<PlayerController>("Player");
        GameControll& game = s.get<GameControll>("Permainan");
        Inventory& hand = s.get<Inventory>("Player");
        s.seconds(kReleased);
        hand.AddItem(3, &s.find("Screwdriver"));
        // She is caught crouching on purpose: the sequence has to bring back the standing height,
        // speed and button face itself.
        s.play("0 tap Crouch\n");
        s.seconds(1);
        ASSERT_TRUE(p.crouch);
        if (c.inBed) {
            s.get<HidePlace>("Ranjang").Interact();
            p.CatchPlayer(3, "KameraRanjang");
        } else {
            // In the open the catch takes two calls. State 1 puts her upright at once, which is
            // checked before state 2 follows; in the bed the single state 3 does the work and
            // brings its own camera clip.
            p.CatchPlayer(1, "");
            EXPECT_FLOAT_EQ(s.get<CharacterMover>("Player").height(), 2);
            EXPECT_FLOAT_EQ(s.find("Kamera").transform().localPosition().y, 0.8f);
            p.CatchPlayer(2, "");
        }
        EXPECT_TRUE(p.locked);
        EXPECT_FALSE(p.crouch);
        EXPECT_FLOAT_EQ(p.moveSpeed, 3);
        EXPECT_TRUE(p.imageStand->enabled());
        EXPECT_EQ(hand.CurrentItemID, -1);
        s.frame();
        EXPECT_EQ(s.get<ClipPlayer>("Kamera").currentClipName(), c.cameraClip);
        // The darkening clip starts killTime seconds later and lasts 1 s; then a life goes.
        s.seconds(c.killTime - 0.1f);
        EXPECT_EQ(game.lifeCount, 3);
        // For the open case: 3 s until the darkening plus its 1 s make 4 s. The first look is at
        // 2.9 s with all 3 lives, this one ends at 4.2 s with one gone. In the bed the same looks
        // fall at 3.9 and 5.2 s around 5 s.
        s.seconds(1.3f);
        EXPECT_EQ(game.lifeCount, 2);
        EXPECT_TRUE(s.find("LayarNyawa").activeSelf());
        // The lives screen holds her for 3 s, as at the start of the level, and then frees her,
        // out of the bed as well.
        s.seconds(3);
        EXPECT_FALSE(p.locked);
        EXPECT_FALSE(p.hidePlace);
    }
}

TEST(PlayerCaught, StateFourFadesTheBloodAndOthersDoNothing) {
    Scenario s(level());
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(kReleased);
    // States 7 and 0 stand for values without a meaning here. They are sent before state 4 so that
    // the check on `locked` covers them alone.
    p.CatchPlayer(7, "");
    p.CatchPlayer(0, "");
    EXPECT_FALSE(p.locked);
    p.CatchPlayer(4, "");
    s.frame();
    EXPECT_EQ(s.get<ClipPlayer>("Darah").currentClipName(), "DarahHilang");
    EXPECT_FALSE(p.locked);
}

// ---- trigger volumes ----------------------------------------------------------------------------

TEST(PlayerVolumes, WalkingIntoTheWinVolumeWinsTheLevel) {
    Scenario s(level("3.5 key down S\n"));
    ASSERT_TRUE(s.until([&] { return s.find("PanelMenang").activeSelf(); }, 15));
    EXPECT_FALSE(s.find("Player").activeSelf());
    EXPECT_TRUE(s.find("KameraMenang").activeSelf());
    EXPECT_FALSE(s.find("PanelKontrol").activeSelf());
}

// The house's level has the house controller; its photo volume shows the hint while the player
// is inside.
TEST(PlayerVolumes, ThePhotoVolumeShowsTheHouseHintWhileThePlayerIsInside) {
    // The options are filled in by hand because level() is tied to the other scene.
    ScenarioOptions o;
    o.scene = "tests/scenes/spine.json";
    o.frameDt = 0.02f;
    Scenario s(o);
    s.seconds(kReleased);
    teleport(s, {-10, 1.05f, -14});
    s.play("0.1 key down W\n");
    // From z = -14 she walks 4 units into the volume, about 1.5 s at speed 3, and leaves it before
    // z = -7.5. The hint is checked once on each side, so one that never goes out fails as well.
    ASSERT_TRUE(s.until([&] { return where(s).z > -10; }, 3));
    EXPECT_TRUE(s.find("TeksFoto").activeSelf());
    ASSERT_TRUE(s.until([&] { return where(s).z > -7.5f; }, 3));
    EXPECT_FALSE(s.find("TeksFoto").activeSelf());
}

// Clip events reach the two turns by name; a frozen player keeps what they set.
TEST(PlayerLook, ClipEventsSetTheBodysYawAndTheCamerasPitchByName) {
    Scenario s(level());
    PlayerController& p = s.get<PlayerController>("Player");
    s.seconds(kReleased);
    // Frozen first, since a running look would overwrite both angles in the next frame. The
    // methods are then called through the type's method table with Value arguments, the way a clip
    // event finds them by name.
    p.locked = true;
    const Value yaw = 135.0f, pitch = 20.0f;
    p.type().method("ClampYAxis")->call(p, std::span(&yaw, 1));
    p.type().method("ClampXAxis")->call(p, std::span(&pitch, 1));
    s.frames(3);
    EXPECT_NEAR(s.find("Player").transform().eulerAngles().y, 135, 1e-3);
    EXPECT_NEAR(s.find("Kamera").transform().eulerAngles().x, 20, 1e-3);
    // The camera's world yaw equals the body's because it is carried by the body; only its pitch
    // was set on the camera itself.
    EXPECT_NEAR(s.find("Kamera").transform().eulerAngles().y, 135, 1e-3);
    // Released, the next look sets the body back to its own yaw.
    p.locked = false;
    s.frame();
    EXPECT_NEAR(deltaAngle(s.find("Player").transform().eulerAngles().y, p.Look.x), 0, 1e-3);
}

// ---- what the scene checker refuses -------------------------------------------------------------

TEST(PlayerConfiguration, TheCheckerNamesTheObjectAndFieldOfAMistake) {
    // `edit` gets the player's entry and the whole scene, both references into the same copy.
    // `message` need only be a part of the error text, so some cases leave out the object or
    // component at its start.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json& player, nlohmann::json& scene)> edit;
        const char* message;
    };
    // The return type is spelled out as a reference: with a plain deduced type the lambda would
    // return a copy, and the edits would never reach the scene. The throw stops a case whose
    // player has no such component from passing unedited.
    auto controller = [](nlohmann::json& player) -> nlohmann::json& {
        for (auto& c : player["components"])
            if (c["type"] == "PlayerController") return c;
        throw std::runtime_error("no PlayerController");
    };
    // A field can be missing in two ways, erased or set to null, and both must be reported as not
    // set. The "no mover" case erases component 0, so it relies on the mover being first in the
    // player's list.
    const Case cases[] = {
        {"one footstep",
         [&](auto& pl, auto&) { controller(pl)["footSteps"] = {"sounds/pemain/langkah-1.wav"}; },
         "object Player, component PlayerController: field footSteps: needs at least two clips"},
        {"no footsteps", [&](auto& pl, auto&) { controller(pl).erase("footSteps"); },
         "field footSteps: needs at least two clips (the first is never played), has 0"},
        {"no camera", [&](auto& pl, auto&) { controller(pl).erase("cameraTransform"); },
         "component PlayerController: field cameraTransform: not set"},
        {"no game controller", [&](auto& pl, auto&) { controller(pl).erase("gameControll"); },
         "component PlayerController: field gameControll: not set"},
        {"no exit button", [&](auto& pl, auto&) { controller(pl)["imageExitHidePlace"] = nullptr; },
         "field imageExitHidePlace: not set"},
        {"camera clip typo",
         [&](auto& pl, auto&) { controller(pl)["cameraMoveAnimName"] = "KameraJlan"; },
         "field cameraMoveAnimName: the camera's ClipPlayer has no clip 'KameraJlan'"},
        {"no mover", [&](auto& pl, auto&) { pl["components"].erase(0); },
         "object Player, component PlayerController: field characterController"},
        {"hand anchor outside the list",
         [&](auto&, auto& scene) {
             // With one anchor the only valid index is 0, so 1 is the first value outside. This
             // runs while the caller walks the same object list, which is fine as long as an edit
             // changes fields and adds or removes no objects.
             for (auto& o : scene["objects"])
                 if (o.value("name", "") == "DaftarBarang")
                     o["components"][0]["Items"][0]["handPosID"] = 1;
         },
         "handPosID 1, outside handsPos (1 anchors)"},
    };
    std::ifstream in(sourcePath(kLevel));
    const nlohmann::json original = nlohmann::json::parse(in);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so the mistakes do not pile up and each message comes from a
        // single edit.
        nlohmann::json scene = original;
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "Player") c.edit(o, scene);
        folder.write("pemain.json", scene.dump());
        ScenarioOptions o;
        o.scene = (folder.root() / "pemain.json").string();
        o.dataFolder = folder / "data";
        try {
            Scenario s(o);
            // Reached only if the checker accepted the damaged scene. It records a failure without
            // throwing, so the handler below does not swallow it.
            ADD_FAILURE() << "the scene loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace samerti::test
