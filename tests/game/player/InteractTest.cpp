// The interaction ray in the small house (tests/scenes/rumahkecil.json), played with input
// scripts that turn the view and tap Interact: the key picked up, the locked door unlocked and
// opened from either side, the padlock removed with the screwdriver, the photo puzzle solved by
// hand and through its help panel.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/ClipPlayer.h"
#include "engine/ui/UiImage.h"
#include "game/world/Door.h"
#include "game/world/Inventory.h"
#include "game/world/Lock.h"
#include "game/world/Puzzle.h"
#include "tests/game/enemy/HouseFixture.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

Vec3 at(const Scenario& s, std::string_view name) { return s.find(name).transform().position(); }

// The world z of a door's leaf: which room it swung into.
float leafZ(Door& door) { return door.transform().find("Daun")->position().z; }

TEST(Interact, LightsTheButtonOnlyWithinReachAndPicksTheKeyUp) {
    House h;
    Inventory& hand = h.s.get<Inventory>("Player");
    const UiImage& button = h.s.get<UiImage>("TombolInteraksi");
    h.s.frames(5);
    const Vec3 key = at(h.s, "Kunci");

    // From 4 units away the key is out of reach: no light, the press does nothing.
    h.putPlayer({key.x, 1.05f, key.z - 4});
    h.s.frames(3);
    h.interactAt(key);
    EXPECT_FALSE(button.enabled());
    EXPECT_EQ(hand.CurrentItemID, -1);

    h.putPlayer({key.x, 1.05f, key.z - 1});
    h.s.frames(3);
    h.s.play(h.lookAt(key));
    h.s.frames(3);
    EXPECT_TRUE(button.enabled());
    h.s.play("0 tap Interact\n");
    h.s.frames(3);
    EXPECT_EQ(hand.CurrentItemID, 2);
    EXPECT_EQ(hand.CurrentItem.get(), &h.s.find("Kunci"));

    h.s.play(h.lookAt(key + Vec3{0, 3, 5}));  // away, at the wall's top
    h.s.frames(3);
    EXPECT_FALSE(button.enabled());
}

TEST(Interact, TheKeyUnlocksTheDoorWhichThenOpensAwayFromEitherSide) {
    House h;
    Inventory& hand = h.s.get<Inventory>("Player");
    Door& door = h.s.get<Door>("PintuKunci");
    ClipPlayer& clips = h.s.get<ClipPlayer>("PintuKunci");
    h.s.frames(5);
    const Vec3 sideA = at(h.s, "SisiA");  // the locked door's, room A's side (z < 4)

    // Without the key it only rattles.
    h.putPlayer({sideA.x, 1.05f, 2.8f});
    h.s.frames(3);
    h.interactAt(sideA);
    EXPECT_TRUE(door.locked);
    EXPECT_EQ(door.state, 0);
    EXPECT_EQ(clips.currentClipName(), "PintuGoyang");
    h.s.seconds(1);

    const Vec3 key = at(h.s, "Kunci");
    h.putPlayer({key.x, 1.05f, key.z - 1});
    h.s.frames(3);
    h.interactAt(key);
    ASSERT_EQ(hand.CurrentItemID, 2);

    // With the key: unlocked and the key used up, still closed; held down, one press only.
    h.putPlayer({sideA.x, 1.05f, 2.8f});
    h.s.frames(3);
    h.s.play(h.lookAt(sideA) + "0.1 press Interact\n1.5 release Interact\n");
    h.s.seconds(1.7f);
    EXPECT_FALSE(door.locked);
    EXPECT_EQ(door.state, 0);
    EXPECT_EQ(hand.CurrentItemID, -1);
    EXPECT_EQ(h.s.tryFind("Kunci"), nullptr) << "the key is gone";

    h.interactAt(sideA);
    EXPECT_EQ(door.state, 1);
    h.s.seconds(1.2f);
    EXPECT_GT(leafZ(door), 4.3f) << "opened from room A it swings into room B";
    h.interactAt(at(h.s, "SisiA"));  // where the open door's side now stands
    EXPECT_EQ(door.state, 0);
    EXPECT_EQ(clips.currentClipName(), "PintuTutupA");
    h.s.seconds(1.2f);

    // From room B's side it opens into room A.
    h.putPlayer({sideA.x, 1.05f, 5.2f});
    h.s.frames(3);
    h.interactAt(at(h.s, "SisiA") + Vec3{0, 0, 0.12f});
    EXPECT_EQ(door.state, 2);
    h.s.seconds(1.2f);
    EXPECT_LT(leafZ(door), 3.7f);
}

TEST(Interact, TheScrewdriverRemovesThePadlockAndTheDoorOpens) {
    House h;
    Inventory& hand = h.s.get<Inventory>("Player");
    Door& door = h.s.get<Door>("PintuGembok");
    Lock& padlock = h.s.get<Lock>("Gembok");
    h.s.frames(5);
    const Vec3 lock = at(h.s, "Gembok");

    // The wrong item (the key) leaves the padlock shut.
    const Vec3 key = at(h.s, "Kunci");
    h.putPlayer({key.x, 1.05f, key.z - 1});
    h.s.frames(3);
    h.interactAt(key);
    ASSERT_EQ(hand.CurrentItemID, 2);
    h.putPlayer({lock.x, 1.05f, 2.8f});
    h.s.frames(3);
    h.interactAt(lock);
    EXPECT_FALSE(padlock.isOpen);
    EXPECT_EQ(door.locksCount, 1);

    const Vec3 screwdriver = at(h.s, "Screwdriver");
    h.putPlayer({screwdriver.x, 1.05f, screwdriver.z - 1});
    h.s.frames(3);
    h.interactAt(screwdriver);
    ASSERT_EQ(hand.CurrentItemID, 1);

    h.putPlayer({lock.x, 1.05f, 2.8f});
    h.s.frames(3);
    h.interactAt(lock);
    EXPECT_TRUE(padlock.isOpen);
    EXPECT_EQ(door.locksCount, 0);
    EXPECT_EQ(hand.CurrentItemID, 1) << "the screwdriver is kept";
    h.s.seconds(1.2f);
    EXPECT_EQ(h.s.tryFind("Gembok"), nullptr) << "the opened padlock is gone";

    Vec3 side = door.transform().find("SisiA")->position();
    h.interactAt(side);
    EXPECT_EQ(door.state, 1);
}

TEST(Interact, ThePhotoPuzzleIsSolvedByHandAndThroughTheHelpPanel) {
    {
        SCOPED_TRACE("by hand");
        House h;
        Puzzle& puzzle = h.s.get<Puzzle>("Foto");
        const Vec3 block = at(h.s, "Blok2");  // next to the gap, and the last one out of place
        h.putPlayer({block.x, 1.05f, 2.8f});
        h.s.frames(3);
        h.interactAt(block);
        EXPECT_TRUE(puzzle.activated);
        EXPECT_TRUE(h.s.logged("foto berhasil"));
    }
    {
        SCOPED_TRACE("help panel");
        House h;
        Puzzle& puzzle = h.s.get<Puzzle>("Foto");
        // A try on a block that is not next to the gap moves nothing and offers the help.
        const Vec3 block = at(h.s, "Blok1");
        h.putPlayer({block.x, 1.05f, 2.8f});
        h.s.frames(10);
        h.interactAt(block);
        ASSERT_TRUE(h.s.find("TombolBantuan").activeSelf());
        EXPECT_FALSE(puzzle.activated);
        // The help button sits in the top-left corner (70, 650); "Ya" in the panel at (496, 270).
        h.s.play("0 mouse to 70 650\n0.05 mouse down 0\n0.1 mouse up 0\n");
        h.s.seconds(0.3f);
        ASSERT_TRUE(h.s.find("PanelBantuan").activeSelf());
        EXPECT_TRUE(h.player().locked);
        h.s.play("0 mouse to 496 270\n0.05 mouse down 0\n0.1 mouse up 0\n");
        h.s.seconds(0.3f);
        EXPECT_TRUE(puzzle.activated);
        EXPECT_FALSE(h.s.find("PanelBantuan").activeSelf());
        EXPECT_FALSE(h.player().locked);
    }
}

TEST(Interact, AnInteractionEventWinsOverTheItemOnTheSameObject) {
    // The key also carries an event list that lights the lamp: only the event runs.
    std::ifstream in(sourcePath(kHouse));
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Kunci")
            o["components"].push_back(
                {{"type", "InteractCallEvent"},
                 {"interactEvent",
                  {{{"target", "@lampu"}, {"method", "SetActive"}, {"args", {true}}}}}});
    TempFolder folder;
    folder.write("rumah.json", scene.dump());
    House h({.scene = (folder.root() / "rumah.json").string(),
             .frameDt = 0.02f,
             .dataFolder = folder / "data"});
    h.s.frames(5);
    const Vec3 key = at(h.s, "Kunci");
    h.putPlayer({key.x, 1.05f, key.z - 1});
    h.s.frames(3);
    h.interactAt(key);
    EXPECT_TRUE(h.s.find("Lampu").activeSelf());
    EXPECT_EQ(h.s.get<Inventory>("Player").CurrentItemID, -1);
}

}  // namespace
}  // namespace samerti::test
