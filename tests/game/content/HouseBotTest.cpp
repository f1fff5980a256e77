// The house bots of tests/bots, played as `samerti --headless --input` plays them: from the
// start-up scene through the menus, the intro and the real house "rumah". They are timed input
// made from routes (tools/botroute/route.py); a failure here means the house, its ghost or a
// scene on the way no longer plays the way the route expects, or the game broke.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/flow/GameControll.h"
#include "game/world/Door.h"
#include "game/world/Inventory.h"
#include "game/world/Lock.h"
#include "game/world/PuzzleBlock.h"
#include "tests/support/Scenario.h"

using namespace samerti;
using samerti::test::Scenario;
using samerti::test::ScenarioOptions;

namespace {

// The headless host has no adverts (ads.backend none): here no advert ever loads, so every
// advert is skipped at once as it is there, and the timing is the same.
void noAdverts(Scenario& s) {
    const std::vector<ScriptedAdBackend::LoadOutcome> none(
        2000, ScriptedAdBackend::fails("no adverts in this run"));
    for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
        s.ads().scriptLoads(format, none);
}

ScenarioOptions bot(const char* script) {
    ScenarioOptions options;
    options.scene = "initialize";
    options.inputFile = script;
    options.beforeLoad = noAdverts;
    return options;
}

std::vector<std::string> scenesLoaded(const Scenario& s) {
    std::vector<std::string> scenes;
    for (const Scenario::LogLine& line : s.log())
        if (line.text.starts_with("scene ") && line.text.ends_with(" loaded"))
            scenes.push_back(line.text.substr(6, line.text.size() - 13));
    return scenes;
}

std::string activeScene(const Scenario& s) { return s.world().scenes().activeName(); }

Lock* lockOf(const Scenario& s, std::string_view doorName) {
    for (Lock* lock : s.all<Lock>())
        if (lock->door && lock->door->object().name() == doorName) return lock;
    return nullptr;
}

}  // namespace

TEST(HouseBot, PlaysFromTheTitleThroughTheHouseToTheUnlockedForest) {
    Scenario s(bot("tests/bots/rumah.txt"));

    // What happened in the house, watched frame by frame.
    std::set<int> held;
    int fewestLives = 99;
    bool padlockOpened = false;
    bool frontDoorOpened = false;
    bool leftTheHouse = false;
    const bool done = s.until(
        [&] {
            if (activeScene(s) == "rumah") {
                if (const Inventory* hand = s.tryGet<Inventory>()) held.insert(hand->CurrentItemID);
                if (const GameControll* gc = s.tryGet<GameControll>())
                    fewestLives = std::min(fewestLives, gc->lifeCount);
                if (const Lock* padlock = lockOf(s, "PintuGembok1"))
                    padlockOpened = padlockOpened || padlock->isOpen;
                if (const Door* front = s.tryGet<Door>("PintuKeluar"))
                    frontDoorOpened = frontDoorOpened || (!front->locked && front->state != 0);
                leftTheHouse = true;
            }
            return leftTheHouse && activeScene(s) == "pilihlokasi";
        },
        100);
    ASSERT_TRUE(done) << "the bot never came back to the location select; last scene "
                      << activeScene(s);

    const std::vector<std::string> expected = {"initialize", "MainMenu",  "pilihlokasi",
                                               "rumahanimasi", "LoadScene", "rumah",
                                               "pilihlokasi"};
    EXPECT_EQ(scenesLoaded(s), expected);
    EXPECT_TRUE(held.contains(1)) << "the screwdriver was never in her hand";
    EXPECT_TRUE(held.contains(1000)) << "the key was never in her hand";
    EXPECT_TRUE(padlockOpened) << "the photo room's padlock was not opened";
    EXPECT_EQ(s.logCount("foto berhasil"), 1);
    EXPECT_TRUE(frontDoorOpened) << "the front door was not unlocked and opened";
    EXPECT_EQ(fewestLives, 2) << "caught exactly once";
    EXPECT_FALSE(s.logged("Game Over"));

    EXPECT_EQ(s.settings().getString("rumah", ""), "1");
    EXPECT_EQ(s.settings().getString("room", ""), "rumah");
    EXPECT_EQ(s.settings().getInt("LoadGame", -1), 0);
    s.frames(2);
    EXPECT_TRUE(s.find("Hutan").activeSelf()) << "the forest is offered";
}

TEST(HouseBot, ContinuesTheHouseAsItWasSaved) {
    Scenario s(bot("tests/bots/simpan.txt"));

    // The house just before she pauses to leave: what the save by the front door holds.
    ASSERT_TRUE(s.until([&] { return s.logged("save.xml"); }, 70)) << "the save point never saved";
    struct Saved {
        int lives = 0;
        Vec3 key;  // held: it is saved where her hand holds it
        Vec3 screwdriver;
        std::vector<int> blocks;
        std::vector<std::pair<std::string, int>> doors;
    } before;
    before.lives = s.get<GameControll>().lifeCount;
    ASSERT_EQ(s.get<Inventory>().CurrentItemID, 1000) << "she saves with the key in her hand";
    before.key = s.find("Kunci").transform().position();
    before.screwdriver = s.find("Screwdriver").transform().position();
    for (const char* block : {"Blok0", "Blok1", "Blok2"})
        before.blocks.push_back(s.get<PuzzleBlock>(block).ID);
    for (Door* door : s.all<Door>()) before.doors.emplace_back(door->object().name(), door->state);
    std::sort(before.doors.begin(), before.doors.end());

    ASSERT_TRUE(s.until([&] { return s.logged("GameLoaded!"); }, 10))
        << "Lanjutkan did not load the save; last scene " << activeScene(s);
    s.frames(2);
    EXPECT_EQ(scenesLoaded(s).back(), "rumah");
    EXPECT_EQ(s.settings().getInt("LoadGame", -1), 1);

    EXPECT_EQ(s.get<GameControll>().lifeCount, before.lives);
    EXPECT_EQ(s.get<Inventory>().CurrentItemID, -1) << "a loaded house starts with empty hands";
    EXPECT_LT(distance(s.find("Kunci").transform().position(), before.key), 0.05f)
        << "the key lies where her hand held it";
    EXPECT_LT(distance(s.find("Screwdriver").transform().position(), before.screwdriver), 0.05f);
    std::vector<int> blocks;
    for (const char* block : {"Blok0", "Blok1", "Blok2"})
        blocks.push_back(s.get<PuzzleBlock>(block).ID);
    EXPECT_EQ(blocks, before.blocks);
    EXPECT_EQ(blocks, (std::vector<int>{0, 1, 2})) << "the photo stays put together";
    EXPECT_EQ(s.tryFind("KotakKunci"), nullptr) << "the key's box stays open";
    EXPECT_EQ(lockOf(s, "PintuGembok1"), nullptr) << "the opened padlock stays gone";
    std::vector<std::pair<std::string, int>> doors;
    for (Door* door : s.all<Door>()) doors.emplace_back(door->object().name(), door->state);
    std::sort(doors.begin(), doors.end());
    EXPECT_EQ(doors, before.doors);
    EXPECT_TRUE(s.get<Door>("PintuKeluar").locked) << "the front door is still locked";
}
