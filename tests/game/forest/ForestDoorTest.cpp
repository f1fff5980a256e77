// The forest's door with key number 50000 on the forest test scene: its hint follows the inner
// eye and stays up until 4 seconds after the last try, and every opening or closing wakes the
// startle ghost behind it.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/scene/Scenes.h"

#include "game/world/Door.h"
#include "tests/game/forest/ForestScene.h"

namespace samerti::test {
namespace {

TEST(ForestDoor, TheLockedDoorsHintFollowsTheInnerEyeAndStaysFourSecondsAfterTheLastTry) {
    struct Case {
        bool matabatin;
        const char* hint;
    };
    for (const Case& c :
         {Case{false, "Pintu terkunci,kamu harus membuka mata batin, untuk melihat kunci tersebut"},
          Case{true, "Pintu terkunci,cari kunci di lokasi rel kereta api"}}) {
        SCOPED_TRACE(c.matabatin);
        const TempFolder dir;
        Forest f(dir);
        f.s.frame();
        Door& door = f.s.get<Door>("PintuHutan");
        f.hutan.matabatin = c.matabatin;
        door.InteractDoor(0);
        EXPECT_TRUE(f.shown("PanelInfo"));
        EXPECT_EQ(f.text("TeksInfo"), c.hint);
        EXPECT_EQ(door.state, 0);
        f.s.seconds(3);
        door.InteractDoor(1);  // a second try keeps it up for 4 seconds more
        f.s.seconds(3.5f);
        EXPECT_TRUE(f.shown("PanelInfo"));
        f.s.seconds(0.6f);
        EXPECT_FALSE(f.shown("PanelInfo"));
        EXPECT_FALSE(f.shown("KuntilanakPintu")) << "a rattle wakes no ghost";
    }
}

TEST(ForestDoor, OpeningOrClosingWakesTheStartleGhostWhichScreamsAndGoesAfterTwoSeconds) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    Door& door = f.s.get<Door>("PintuHutan");
    door.UnlockDoor();
    door.InteractDoor(0);
    EXPECT_EQ(door.state, 1);
    EXPECT_FALSE(f.shown("PanelInfo"));
    EXPECT_TRUE(f.shown("KuntilanakPintu"));
    f.s.frame();
    EXPECT_EQ(f.lines("kejut"), 1);
    f.s.seconds(2.1f);
    EXPECT_FALSE(f.s.tryFind("KuntilanakPintu"));
    EXPECT_FALSE(f.s.tryFind("BayanganKunti")) << "removed together with it";
    door.InteractDoor(1);  // closing with the ghost gone: nothing to wake
    EXPECT_EQ(door.state, 0);
    f.s.frame();
    EXPECT_EQ(f.lines("kejut"), 1);
}

TEST(ForestDoor, TheSceneCheckerRefusesAHintedForestDoorWithoutTheController) {
    const TempFolder dir;
    Forest f(dir);
    std::ifstream in(SAMERTI_FOREST_SCENE);
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& object : scene["objects"])
        if (object.value("name", "") == "PintuHutan") object["components"][0].erase("hutan");
    const auto file = dir.write("hutan.json", scene.dump());
    const Result<void> checked = f.s.world().scenes().checkFile(file, "hutan.json");
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.error().find("object PintuHutan, component Door: field hutan"),
              std::string::npos)
        << checked.error();
}

}  // namespace
}  // namespace samerti::test
