// The two intros: the house intro (cewekanimasirumah) on tests/scenes/animasirumah.json, where a
// girl walks to the house and in and the loading scene follows, and the forest intro
// (cewekanimasihutan), played through the scenario harness.

#include <string>

#include <gtest/gtest.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Transform.h"
#include "game/flow/scrkontrolbg.h"
#include "game/forest/cewekanimasirumah.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

constexpr const char* kHouseIntro = "tests/scenes/animasirumah.json";

float girlZ(Scenario& s) { return s.find("Cewek").transform().position().z; }

// She waits 3 s (her line after 1 s), walks to the door (z 8), waits 2 s while it opens, walks
// in (z 14), the door shuts, the screen darkens 2 s later and the house level's loading scene
// comes 3.5 s after the door shut, behind the advert (notice first).
TEST(HouseIntro, SheWalksInTheDoorShutsAndTheHouseLevelLoads) {
    Scenario s({.scene = kHouseIntro, .frameDt = 0.02f});
    s.frame();
    EXPECT_EQ(s.tryFind("MusikMenu"), nullptr) << "the menu music goes";
    s.seconds(1.1f);
    EXPECT_TRUE(s.get<AudioSource>("Cewek").isPlaying()) << "her line";
    s.seconds(1.8f);
    EXPECT_FLOAT_EQ(girlZ(s), 0);
    EXPECT_FALSE(s.get<ClipPlayer>("Cewek").isPlaying());

    s.seconds(0.5f);
    auto& intro = s.get<cewekanimasirumah>("Cewek");
    EXPECT_FLOAT_EQ(intro.speed, 1);
    EXPECT_TRUE(s.get<ClipPlayer>("Cewek").isPlaying("jalan"));
    EXPECT_NEAR(s.find("Arah").transform().eulerAngles().y, 0, 1e-3) << "the walk resets arah";
    EXPECT_GT(girlZ(s), 0.3f);

    ASSERT_TRUE(s.until([&] { return s.tryFind("kotakbuka") == nullptr; }, 10));
    const float atDoor = girlZ(s);
    EXPECT_NEAR(atDoor, 7.25f, 0.1f);
    EXPECT_FLOAT_EQ(intro.speed, 0);
    EXPECT_TRUE(s.get<ClipPlayer>("Pintu").isPlaying("Door_OpenA"));
    EXPECT_EQ(intro.target.get(), &s.find("TitikDalam").transform());
    s.seconds(1.9f);
    EXPECT_FLOAT_EQ(girlZ(s), atDoor) << "she waits for the door";
    s.seconds(0.3f);
    EXPECT_GT(girlZ(s), atDoor);

    ASSERT_TRUE(s.until([&] { return s.tryFind("kotaktutup") == nullptr; }, 10));
    EXPECT_NEAR(girlZ(s), 13.25f, 0.1f);
    EXPECT_TRUE(s.get<ClipPlayer>("Pintu").isPlaying("Door_CloseA"));
    s.seconds(1.9f);
    EXPECT_FALSE(s.get<ClipPlayer>("LayarGelap").isPlaying());
    s.seconds(0.2f);
    EXPECT_TRUE(s.get<ClipPlayer>("LayarGelap").isPlaying()) << "the screen darkens";
    s.seconds(1.3f);
    EXPECT_FALSE(s.find("TeksIklan").activeSelf());
    EXPECT_FALSE(s.settings().has("room"));
    s.seconds(0.2f);
    EXPECT_TRUE(s.find("TeksIklan").activeSelf()) << "the advert is announced";
    EXPECT_EQ(s.ads().presented(), 0);
    ASSERT_TRUE(s.until([&] { return s.world().scenes().activeName() == "LoadScene"; }, 3));
    EXPECT_EQ(s.ads().presented(), 1);
    EXPECT_EQ(s.settings().getString("room"), "rumah");
}

// No advert ready: the loading scene comes at once, 3.5 s after the door shut.
TEST(HouseIntro, WithoutAnAdvertTheSceneChangesAtOnce) {
    Scenario s({.scene = kHouseIntro, .frameDt = 0.02f, .beforeLoad = [](Scenario& sc) {
                    sc.ads().scriptLoads(
                        AdFormat::Interstitial,
                        {ScriptedAdBackend::fails("none"), ScriptedAdBackend::fails("none"),
                         ScriptedAdBackend::fails("none"), ScriptedAdBackend::fails("none")});
                }});
    ASSERT_TRUE(s.until([&] { return s.tryFind("kotaktutup") == nullptr; }, 30));
    s.seconds(3.4f);
    EXPECT_NE(s.world().scenes().activeName(), "LoadScene");
    ASSERT_TRUE(s.until([&] { return s.world().scenes().activeName() == "LoadScene"; }, 0.3f));
    EXPECT_EQ(s.ads().presented(), 0);
    EXPECT_EQ(s.settings().getString("room"), "rumah");
}

// Space starts a walk at once only in runs started with --dev; a second loop of footsteps joins
// one already running.
TEST(HouseIntro, SpaceStartsTheWalkOnlyForDevelopers) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        Scenario s({.scene = kHouseIntro, .frameDt = 0.02f, .developer = developer});
        s.play("0.5 key down Space\n0.6 key up Space\n");
        s.seconds(1.5f);
        EXPECT_EQ(girlZ(s) > 0.5f, developer) << girlZ(s);
        EXPECT_EQ(s.get<cewekanimasirumah>("Cewek").speed, developer ? 1.0f : 0.0f);
    }
}

}  // namespace
}  // namespace samerti::test

namespace samerti::test {
namespace {

constexpr const char* kForestIntro = "tests/scenes/animasihutan.json";

// waktutunggu is 3: the animation at 3 s, the player, the controls, the music and the loading
// overlay at 5 s, her line at 4 s, the brightening at 10 s, the intro gone at 12 s.
TEST(ForestIntro, TheCutSceneHandsOverToThePlayer) {
    Scenario s({.scene = kForestIntro, .frameDt = 0.02f});
    float now = 0;
    auto at = [&](float t) {
        s.seconds(t - now);
        now = t;
    };
    at(0.1f);
    EXPECT_FALSE(s.get<AudioSource>("MusikLatar").isPlaying()) << "the background music waits";
    at(2.9f);
    EXPECT_FALSE(s.find("Animasi").activeSelf());
    at(3.1f);
    EXPECT_TRUE(s.find("Animasi").activeSelf());
    at(3.9f);
    EXPECT_FALSE(s.logged("bicara"));
    at(4.1f);
    EXPECT_TRUE(s.logged("bicara"));
    EXPECT_TRUE(s.get<AudioSource>("Intro").isPlaying());
    at(4.9f);
    EXPECT_FALSE(s.find("Player").activeSelf());
    at(5.1f);
    EXPECT_TRUE(s.find("Player").activeSelf());
    EXPECT_TRUE(s.find("Kontrol").activeSelf());
    EXPECT_TRUE(s.find("Memuat").activeSelf());
    EXPECT_TRUE(s.get<AudioSource>("MusikLatar").isPlaying());
    EXPECT_EQ(s.tryFind("CewekAnimasi"), nullptr);
    at(9.9f);
    EXPECT_NE(s.tryFind("Memuat"), nullptr);
    at(10.1f);
    EXPECT_EQ(s.tryFind("Memuat"), nullptr);
    EXPECT_TRUE(s.get<ClipPlayer>("Terang").isPlaying("terang"));
    at(11.9f);
    EXPECT_NE(s.tryFind("Intro"), nullptr);
    at(12.1f);
    EXPECT_EQ(s.tryFind("Intro"), nullptr);
    EXPECT_EQ(s.tryFind("Animasi"), nullptr);
    EXPECT_TRUE(s.find("Player").activeSelf());
}

TEST(ForestIntro, TheStoredSettingSkipsIt) {
    Scenario s({.scene = kForestIntro, .frameDt = 0.02f, .beforeLoad = [](Scenario& sc) {
                    sc.settings().setInt("animasihutan", 1);
                }});
    s.seconds(14);
    EXPECT_FALSE(s.find("Player").activeSelf());
    EXPECT_NE(s.tryFind("CewekAnimasi"), nullptr);
    EXPECT_FALSE(s.logged("bicara"));
    EXPECT_TRUE(s.get<AudioSource>("MusikLatar").isPlaying())
        << "the music is left as the scene has it";
}

}  // namespace
}  // namespace samerti::test
