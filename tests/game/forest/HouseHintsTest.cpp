// The haunted house's hint texts (rumahgaib1) and the transient animation object (scranimasi),
// played on tests/scenes/items-rumah.json through the scenario harness.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/forest/rumahgaib1.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

constexpr const char* kScene = "tests/scenes/items-rumah.json";

TEST(HouseHints, TheHouseControllerIsTheInstanceOfItsScene) {
    Scenario s({.scene = kScene});
    EXPECT_EQ(rumahgaib1::instance.get(), &s.get<rumahgaib1>("RumahGaib"));
}

TEST(HouseHints, TheStartNotificationGoesAfterTenSeconds) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    s.seconds(9.9f);
    ASSERT_NE(s.tryFind("TeksPemberitahuan"), nullptr);
    EXPECT_TRUE(s.find("TeksPemberitahuan").activeSelf());
    s.seconds(0.2f);
    EXPECT_EQ(s.tryFind("TeksPemberitahuan"), nullptr);
}

TEST(HouseHints, ThePhotoHintShowsAndHidesUntilThePuzzleIsSolved) {
    Scenario s({.scene = kScene});
    s.frame();
    rumahgaib1& house = *rumahgaib1::instance;
    SceneObject& hint = s.find("TeksFoto");
    house.hidupkanfoto();
    EXPECT_TRUE(hint.activeSelf());
    house.matikanfoto();
    EXPECT_FALSE(hint.activeSelf());
    house.hidupkanfoto();
    house.hapusfoto();
    s.frame();
    EXPECT_EQ(s.tryFind("TeksFoto"), nullptr);
    EXPECT_EQ(s.tryFind("Kotak"), nullptr);
    // Gone for good: showing, hiding and removing again touch nothing.
    house.hidupkanfoto();
    house.matikanfoto();
    house.hapusfoto();
    s.frame();
    for (const Scenario::LogLine& line : s.log())
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

// The player walks into the "foto" volume ahead of her and back out of it; once the puzzle is
// solved the volume shows nothing.
TEST(HouseHints, ThePhotoVolumeShowsTheHintWhileThePlayerStandsInIt) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    s.seconds(3.2f);  // the lives screen lets her go
    SceneObject& hint = s.find("TeksFoto");
    auto walk = [&](const char* key, float seconds) {
        s.play(std::string("0 key down ") + key + "\n" + std::to_string(seconds) + " key up " +
               key + "\n");
        s.seconds(seconds + 0.1f);
    };
    EXPECT_FALSE(hint.activeSelf());
    walk("W", 1.5f);  // 4.5 units: inside the volume (z 4 to 6)
    EXPECT_TRUE(hint.activeSelf());
    walk("S", 1.5f);
    EXPECT_FALSE(hint.activeSelf());
    walk("W", 1.5f);
    EXPECT_TRUE(hint.activeSelf());

    rumahgaib1::instance->hapusfoto();
    s.frame();
    EXPECT_EQ(s.tryFind("TeksFoto"), nullptr);
    EXPECT_EQ(s.tryFind("Kotak"), nullptr);
    walk("S", 1.5f);
    walk("W", 1.5f);
    EXPECT_EQ(s.tryFind("TeksFoto"), nullptr);
    for (const Scenario::LogLine& line : s.log())
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

TEST(HouseHints, TheLockedDoorTextShowsForTwoSecondsFromTheFirstTry) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    s.frame();
    rumahgaib1& house = *rumahgaib1::instance;
    SceneObject& locked = s.find("TeksPintuTerkunci");
    house.hidupkanpintuterkunci();
    EXPECT_TRUE(locked.activeSelf());
    EXPECT_FALSE(s.find("TeksPemberitahuan").activeSelf());  // the notification makes way
    s.seconds(1);
    house.hidupkanpintuterkunci();  // tried again: the first hide still ends the display
    s.seconds(0.9f);
    EXPECT_TRUE(locked.activeSelf());
    s.seconds(0.2f);
    EXPECT_FALSE(locked.activeSelf());
    house.hidupkanpintuterkunci();  // a third try, after the second hide is due
    s.seconds(0.5f);
    EXPECT_TRUE(locked.activeSelf());
    s.seconds(0.5f);
    EXPECT_FALSE(locked.activeSelf());  // the second try's hide, 2 seconds after it

    // Once the notification is gone, trying the door still shows the text.
    s.seconds(10);
    ASSERT_EQ(s.tryFind("TeksPemberitahuan"), nullptr);
    house.hidupkanpintuterkunci();
    EXPECT_TRUE(locked.activeSelf());
}

TEST(HouseHints, TheHelpButtonHidesItselfWhenClicked) {
    Scenario s({.scene = kScene});
    s.frame();
    ASSERT_TRUE(s.find("TombolBantuan").activeSelf());
    s.play("0 mouse to 80 640\n0 mouse down 0\n0.1 mouse up 0\n");
    s.seconds(0.5f);
    EXPECT_FALSE(s.find("TombolBantuan").activeSelf());
}

TEST(HouseHints, TheTransientAnimationRemovesItselfAfterOneSecond) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    s.seconds(0.9f);
    EXPECT_NE(s.tryFind("AnimasiSementara"), nullptr);
    s.seconds(0.2f);
    EXPECT_EQ(s.tryFind("AnimasiSementara"), nullptr);
}

// The house controller's fields in the scene's JSON.
nlohmann::json& houseFields(nlohmann::json& scene) {
    for (nlohmann::json& o : scene["objects"])
        if (o.value("name", "") == "RumahGaib") return o["components"][0];
    throw std::runtime_error("no RumahGaib in " + std::string(kScene));
}

TEST(HouseHints, TheSceneCheckerRefusesAHouseWithoutItsHints) {
    for (const char* field : {"objbox", "objtxtpintuterkunci", "objbtnbantuan"}) {
        nlohmann::json scene;
        std::ifstream(sourcePath(kScene)) >> scene;
        houseFields(scene).erase(field);
        TempFolder folder;
        const auto file = folder.root() / "items-rumah.json";
        std::ofstream(file) << scene.dump(1);
        try {
            Scenario s({.scene = file.string(), .dataFolder = folder.root() / "data"});
            ADD_FAILURE() << field << ": the scene loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(
                          std::string("object RumahGaib, component rumahgaib1: field ") + field +
                          ": not set"),
                      std::string::npos)
                << e.what();
        }
    }
    // The photo hint and the notification may be left out.
    nlohmann::json scene;
    std::ifstream(sourcePath(kScene)) >> scene;
    houseFields(scene).erase("objtxtfoto");
    houseFields(scene).erase("objtxtpemberitahuan");
    TempFolder folder;
    const auto file = folder.root() / "items-rumah.json";
    std::ofstream(file) << scene.dump(1);
    Scenario s({.scene = file.string(), .dataFolder = folder.root() / "data"});
    s.seconds(11);
    rumahgaib1::instance->hidupkanfoto();
    rumahgaib1::instance->hidupkanpintuterkunci();
    EXPECT_TRUE(s.find("TeksPintuTerkunci").activeSelf());
}

}  // namespace
}  // namespace samerti::test
