// Recitations in the forest heard through the microphone: synthesised speech (built into the
// build tree) played into the room at the moments the verses are shown, recognised by the real
// recogniser and judged by the forest controller.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "tests/game/forest/ForestScene.h"

namespace samerti::test {
namespace {

// A microphone script: each utterance `lead` seconds after the previous one's verse appears.
// A verse follows a recognised step by the hit's 4 seconds; the recogniser answers about half a
// second after the speech ends, so the next utterance starts a little after that.
struct Recital {
    std::string script;
    float at = 0;
    // Says `name` at `at`, and moves `at` to when the next verse will be waiting.
    void say(const std::string& name) {
        script += std::to_string(at) + " " + utterance(name).string() + "\n";
        at += wavSeconds(utterance(name)) + 0.8f + 4 + 0.7f;
    }
};

// The chasing ghost comes by the developer key Z; its first verse a second of screams later.
constexpr float kGhostAt = 4;        // real seconds: the developer key Z
constexpr float kFirstVerse = 5.1f;  // a second of screams later

TEST(ForestRecitation, ThreeRecognisedStepsDefeatTheChasingGhostAndTheChaseTimerStartsAgain) {
    Recital r{.at = kFirstVerse + 0.3f};
    r.say("qul");
    r.say("malikin");
    r.say("ilahin");
    const TempFolder dir;
    Forest f(dir,
             {.micScript = r.script, .developer = true, .input = "4 key down Z\n4.05 key up Z\n"});
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.s.until([&] { return bool(f.hutan.kuntihutan); }, kGhostAt + 1));
    kuntilhutan& ghost = *f.hutan.kuntihutan;
    ASSERT_TRUE(f.s.until([&] { return f.driver.isReading(); }, 2));
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat1[0]);
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));

    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(f.s.until([&] { return ghost.berapahit == step; }, 12)) << f.text("Terdengar");
        EXPECT_FALSE(f.driver.isReading()) << "a pass stops listening";
        EXPECT_FALSE(f.shown("PanelAyat"));
        EXPECT_EQ(f.hutan.nomor, step == 3 ? 1 : step + 1);
        if (step < 3) {
            ASSERT_TRUE(f.s.until([&] { return f.driver.isReading(); }, 4.5f));
            EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat1[size_t(step)]);
            EXPECT_EQ(f.text("TeksArab"), f.hutan.arab1[size_t(step)]);
        }
    }
    ASSERT_TRUE(f.s.until([&] { return !f.hutan.objkuntilanak; }, 4.5f));
    EXPECT_FALSE(f.hutan.kuntihutan);
    EXPECT_FALSE(f.hutan.bacaquran);
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
}

TEST(ForestRecitation, AWrongRecitationChangesNothingAndListeningGoesOn) {
    Recital r{.at = kFirstVerse + 0.3f};
    r.say("akbar");
    const float right = r.at - 4;  // no hit in between: the verse is still waiting
    r.at = right;
    r.say("qul");
    const TempFolder dir;
    Forest f(dir,
             {.micScript = r.script, .developer = true, .input = "4 key down Z\n4.05 key up Z\n"});
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.s.until([&] { return bool(f.hutan.kuntihutan); }, kGhostAt + 1));
    kuntilhutan& ghost = *f.hutan.kuntihutan;
    ASSERT_TRUE(f.s.until(
        [&] { return f.text("Terdengar").find("allahu akbar") != std::string::npos; }, 8));
    EXPECT_EQ(ghost.berapahit, 0);
    EXPECT_EQ(f.hutan.nomor, 1);
    EXPECT_TRUE(f.shown("PanelAyat"));
    EXPECT_TRUE(f.driver.isReading());
    ASSERT_TRUE(f.s.until([&] { return ghost.berapahit == 1; }, 8)) << f.text("Terdengar");
    EXPECT_EQ(f.hutan.nomor, 2);
}

TEST(ForestRecitation, FourRecognisedStepsInItsZoneDefeatTheHouseGhost) {
    constexpr float kZoneAt = 2;
    Recital r{.at = kZoneAt + 0.3f};
    for (const char* verse : {"ahad", "shamad", "yalid", "kufuwan"}) r.say(verse);
    const TempFolder dir;
    Forest f(dir, {.micScript = r.script});
    ASSERT_TRUE(f.ready());
    f.s.find("KuntilanakRumah").setActive(true);  // as the house boundary shows it
    f.s.frame();
    kuntilsandra& house = f.s.get<kuntilsandra>("KuntilanakRumah");
    ASSERT_TRUE(
        f.s.until([&] { return f.s.world().time().unscaledTime() >= kZoneAt; }, kZoneAt + 1));
    // The player steps into its zone, as the recitation zone does it.
    house.kena2 = true;
    house.kejut();
    house.kena = true;
    f.hutan.kenadamage = false;
    f.hutan.nomorayat = 2;
    f.hutan.bacaayat2();
    EXPECT_TRUE(f.driver.isReading());
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat2[0]);

    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(f.s.until([&] { return house.berapahit == step; }, 12)) << f.text("Terdengar");
        EXPECT_EQ(f.hutan.nomor, step + 1);
        EXPECT_FALSE(f.driver.isReading());
        EXPECT_EQ(f.shown("TeksMakan"), step == 4) << "the text shows at the fourth hit";
        if (step < 4) {
            ASSERT_TRUE(f.s.until([&] { return f.driver.isReading(); }, 4.5f));
            EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat2[size_t(step)]);
        }
    }
    ASSERT_TRUE(f.s.until([&] { return !f.s.tryFind("KuntilanakRumah"); }, 4.5f));
    EXPECT_TRUE(f.hutan.cewekrumahsudah);
    EXPECT_FALSE(f.hutan.objkuntilanak);
    EXPECT_FALSE(f.hutan.bacaquran);
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_TRUE(f.shown("TitikBicara"));
    EXPECT_FALSE(f.s.tryFind("BatasRumah"));
    EXPECT_FALSE(f.s.tryFind("BatasRumah2"));
    EXPECT_FALSE(f.s.tryFind("TeksMakan"));
    EXPECT_FALSE(f.shown("PanelAyat"));
}

}  // namespace
}  // namespace samerti::test
