// Hide places: a chest with its lid clips and sounds and a bare bed, entered through their
// operation and left with the "Unhide" button, played on tests/scenes/items-rumah.json.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UiImage.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

constexpr const char* kScene = "tests/scenes/items-rumah.json";
constexpr float kReleased = 3.2f;  // the lives screen lets the player go after 3 seconds

// Frames last 0.02 s, so the steps given to seconds() below can be read as frames: 0.1 is five and
// 0.02 is one.
ScenarioOptions level() { return {.scene = kScene, .frameDt = 0.02f}; }

// In degrees. Two yaws are compared through deltaAngle, because the same direction can read as
// 359.9 or 0.1 and a plain difference would fail.
float yawOf(const Transform& t) { return t.eulerAngles().y; }

void expectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(HidePlace, EnteringAndLeavingABedAndAChest) {
    struct Case {
        const char* place;
        // Degrees relative to the yaw of the way in: entering at yaw 90 with {-40, 40} must give
        // limits of 50 and 130.
        Vec2 yawOffsets;       // clampCameraX of the scene
        // Absolute degrees, stored unchanged. The axes cross over: this pair ends up in
        // clampXaxis, while the yaw offsets end up in clampYaxis.
        Vec2 pitch;            // clampCameraY
        const char* hideClip;  // "" for the bare bed
        const char* unhideClip;
    };
    // Each case builds its own Scenario, so clips, sounds and clamps of the chest cannot leak into
    // the bed.
    for (const Case& c : {Case{"Peti", {-40, 40}, {-10, 10}, "PetiTutup", "PetiBuka"},
                          Case{"Ranjang", {-60, 60}, {-20, 30}, "", ""}}) {
        SCOPED_TRACE(c.place);
        Scenario s(level());
        // Until the lives screen is over the player is locked and the Unhide button would be
        // ignored.
        s.seconds(kReleased);
        PlayerController& p = s.get<PlayerController>("Player");
        HidePlace& place = s.get<HidePlace>(c.place);
        Transform& body = s.find("Player").transform();
        const Transform& inside = place.transform().find("Masuk")->object().transform();
        const Transform& outside = place.transform().find("Keluar")->object().transform();
        // Without this turn the yaw check after Interact could pass by chance, with her already
        // facing the right way.
        s.play("0 mouse down 1\n0 mouse move 300 100\n");  // she looks somewhere before she hides
        s.seconds(0.1f);
        // A baseline, because the level may have played other sounds by now; only the difference
        // counts.
        const int soundsBefore = s.world().service<Audio>().soundCount();

        // Interact does its work within the call: the checks below run before another frame.
        place.Interact();
        EXPECT_EQ(p.hidePlace.get(), &place);
        EXPECT_TRUE(p.crouch);
        EXPECT_TRUE(p.imageExitHidePlace->enabled());
        expectNear(body.position(), inside.position(), 1e-4f);
        EXPECT_NEAR(deltaAngle(yawOf(body), yawOf(inside)), 0, 1e-3);
        // Kept as a number because the limits checked after leaving still refer to it.
        const float entryYaw = yawOf(inside);
        EXPECT_TRUE(p.clampByY);
        EXPECT_NEAR(p.clampYaxis.x, entryYaw + c.yawOffsets.x, 1e-3);
        EXPECT_NEAR(p.clampYaxis.y, entryYaw + c.yawOffsets.y, 1e-3);
        EXPECT_EQ(p.clampXaxis.x, c.pitch.x);
        EXPECT_EQ(p.clampXaxis.y, c.pitch.y);
        // An empty name skips both the clip check and the sound check, so the bed is tested for
        // the player's state alone.
        if (*c.hideClip) {
            EXPECT_TRUE(place.object().get<ClipPlayer>().isPlaying(c.hideClip));
            // The clip plays straight after Interact, but the sound is only counted once a frame
            // has run.
            s.frame();
            EXPECT_EQ(s.world().service<Audio>().soundCount(), soundsBefore + 1);  // the lid closes
        }

        // Inside she looks around; leaving puts her exactly at the way out whatever she looked at.
        s.play("0 mouse down 1\n0 mouse move -400 200\n");
        s.seconds(0.5f);
        EXPECT_EQ(p.hidePlace.get(), &place);
        s.play("0 tap Unhide\n");
        // One frame is enough: the tap, the move to the way out and the reset of the limits all
        // happen in it.
        s.seconds(0.02f);
        EXPECT_FALSE(p.hidePlace);
        EXPECT_FALSE(p.crouch);
        EXPECT_FALSE(p.imageExitHidePlace->enabled());
        expectNear(body.position(), outside.position(), 1e-4f);
        EXPECT_NEAR(deltaAngle(yawOf(body), yawOf(outside)), 0, 1e-3);
        EXPECT_FALSE(p.clampByY);
        EXPECT_EQ(p.clampXaxis.x, -90);
        EXPECT_EQ(p.clampXaxis.y, 90);
        // Both yaw limits fall back to the entry yaw, so 50 and 130 become 90 and 90. That leaves
        // no range between them, which goes with clampByY being off.
        EXPECT_NEAR(p.clampYaxis.x, entryYaw, 1e-3);
        EXPECT_NEAR(p.clampYaxis.y, entryYaw, 1e-3);
        if (*c.unhideClip) EXPECT_TRUE(place.object().get<ClipPlayer>().isPlaying(c.unhideClip));

        s.seconds(1);  // standing outside, she walks and looks freely again
        const Vec3 out = body.position();
        // Half a second of walking inside a 0.6 s run. Distance is measured rather than one axis,
        // since the direction of "forward" depends on how the way out is turned.
        s.play("0 key down W\n0.5 key up W\n");
        s.seconds(0.6f);
        EXPECT_GT(length(body.position() - out), 0.5f);
    }
}

// The second Interact comes without leaving the bed first. The chest must take over as hidePlace,
// and the later Unhide must use the chest's way out, not the bed's.
TEST(HidePlace, EnteringAnotherPlaceWhileHiddenMovesThePlayerThere) {
    Scenario s(level());
    s.seconds(kReleased);
    PlayerController& p = s.get<PlayerController>("Player");
    s.get<HidePlace>("Ranjang").Interact();
    s.seconds(0.2f);
    HidePlace& chest = s.get<HidePlace>("Peti");
    chest.Interact();
    EXPECT_EQ(p.hidePlace.get(), &chest);
    expectNear(s.find("Player").transform().position(), chest.transform().find("Masuk")->position(),
               1e-4f);
    s.play("0 tap Unhide\n");
    s.seconds(0.1f);
    expectNear(s.find("Player").transform().position(),
               chest.transform().find("Keluar")->position(), 1e-4f);
}

TEST(HidePlace, AFingerOnTheLeaveButtonLetsThePlayerOut) {
    Scenario s({.scene = kScene, .frameDt = 0.02f, .controls = ControlScheme::Touch});
    s.seconds(kReleased);
    PlayerController& p = s.get<PlayerController>("Player");
    HidePlace& chest = s.get<HidePlace>("Peti");
    chest.Interact();
    // The finger lands on a screen position, not on a named button, so moving the leave button in
    // the scene breaks this test. It lifts after 0.1 s, well inside the 0.3 s that follow.
    s.play("0 touch begin 2 840 120\n0.1 touch end 2\n");
    s.seconds(0.3f);
    EXPECT_FALSE(p.hidePlace);
    expectNear(s.find("Player").transform().position(),
               chest.transform().find("Keluar")->position(), 1e-4f);
    EXPECT_TRUE(chest.object().get<ClipPlayer>().isPlaying("PetiBuka"));
}

TEST(HidePlace, TheUnhideButtonDoesNothingWhileThePlayerIsFrozen) {
    Scenario s(level());
    s.seconds(kReleased);
    PlayerController& p = s.get<PlayerController>("Player");
    s.get<HidePlace>("Peti").Interact();
    p.locked = true;
    s.play("0 tap Unhide\n");
    s.seconds(0.2f);
    EXPECT_TRUE(p.hidePlace);
    p.locked = false;
    // The same tap works once the lock is off, which shows that the lock, and not a dead button,
    // stopped the first one.
    s.play("0 tap Unhide\n");
    s.seconds(0.2f);
    EXPECT_FALSE(p.hidePlace);
}

// A hide place needs the way in and the way out; without a player in the scene it says so once
// and lets nobody in.
TEST(HidePlace, WhatTheLevelMustSupply) {
    for (const char* field : {"enterPlace", "outPlace"}) {
        nlohmann::json scene;
        std::ifstream(sourcePath(kScene)) >> scene;
        // The field is erased from the first component of Peti, so HidePlace has to stay first in
        // that object's list. The default in value() lets objects without a name pass by.
        for (nlohmann::json& o : scene["objects"])
            if (o.value("name", "") == "Peti") o["components"][0].erase(field);
        TempFolder folder;
        const auto file = folder.root() / "items-rumah.json";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the Scenario reads it.
        std::ofstream(file) << scene.dump(1);
        try {
            Scenario s({.scene = file.string(), .dataFolder = folder.root() / "data"});
            // Reached only if nothing was thrown; the load itself has to fail, and the message has
            // to name the object, component and field.
            ADD_FAILURE() << field << ": the scene loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(
                std::string(e.what()).find(std::string("object Peti, component HidePlace: field ") +
                                           field + ": not set"),
                std::string::npos)
                << e.what();
        }
    }

    TempFolder folder;
    const auto file = folder.root() / "sendiri.json";
    // The smallest scene that satisfies the field check: the bed with both ways as children,
    // referred to by their ids, and no player at all.
    std::ofstream(file) << R"({"objects": [
      {"name": "Ranjang", "components": [{"type": "HidePlace", "enterPlace": "@masuk", "outPlace": "@keluar"}],
       "children": [{"id": "masuk", "name": "Masuk"}, {"id": "keluar", "name": "Keluar"}]}]})";
    Scenario s({.scene = file.string(), .dataFolder = folder.root() / "data"});
    s.frame();
    EXPECT_EQ(s.logCount("HidePlace Ranjang: no active object tagged Player"), 1);
    // Nothing is expected afterwards: the test passes if both calls return without a player and
    // the next frame still runs.
    s.get<HidePlace>("Ranjang").Interact();
    s.get<HidePlace>("Ranjang").ExitHidePlace();
    s.frame();
}

}  // namespace
}  // namespace samerti::test
