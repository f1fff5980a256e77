// The forest controller and its ghosts on the forest test scene, played through the scenario
// harness: the spawn timers and where ghosts stand, the tutorial, judging results, health and
// the defeat, the revive through the rewarded advert, the house ghost, the developer keys, the
// listener volume, and the checks a forest scene must pass to load.

#include <algorithm>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ads/AdTypes.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Result.h"
#include "engine/math/Vec.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiImage.h"
#include "game/forest/RecitationWords.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/player/PlayerController.h"
#include "game/world/Inventory.h"
#include "tests/game/forest/ForestScene.h"
#include "tests/support/UiClick.h"

namespace samerti::test {
namespace {

// Distance on the ground plane only. Ghosts are expected at height 152 whatever the player's
// height is, so including y would skew the spawn distances checked below.
float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A chasing ghost made now, once it has registered.
kuntilhutan& chasingGhost(Forest& f) {
    // Skips the chase wait by calling the spawn directly, then runs frames until the controller's
    // kuntihutan handle is set. EXPECT is used because gtest's ASSERT macros need a void function,
    // so a ghost that never registers is still dereferenced here. The returned reference is good
    // only while that ghost exists; tests that remove it must go by the handle instead.
    f.hutan.buatkuntikejar();
    EXPECT_TRUE(f.s.until([&] { return bool(f.hutan.kuntihutan); }, 1));
    return *f.hutan.kuntihutan;
}

// Starts with no stored "tutorial", so this is the one test that goes through the tutorial. It
// follows one ghost from the timer, through the scream and the halted verse, to the OK button and
// a hit's reaction, and each stage relies on the state left by the one before.
TEST(ForestGhosts, TheChaseTimerBringsAGhostThatScreamsThenAsksForItsVerseBehindTheTutorialOnce) {
    const TempFolder dir;
    Forest f(dir, {.tutorialSeen = false});
    ASSERT_TRUE(f.ready());
    f.hutan.buatkuntisekarang();
    const double start = f.s.world().time().time();
    // The limit of 100 seconds lies above the longest allowed wait, so a late ghost fails the
    // range check below with its actual time rather than stopping here.
    ASSERT_TRUE(f.s.until([&] { return bool(f.hutan.kuntihutan); }, 100));
    const double waited = f.s.world().time().time() - start;
    EXPECT_GE(waited, 60);
    // The extra 0.1 leaves room for the frames between the end of a 90 second wait and the ghost
    // registering; a frame is 1/60 s here.
    EXPECT_LT(waited, 90.1);
    EXPECT_TRUE(f.hutan.pertamamuncul1);

    kuntilhutan& ghost = *f.hutan.kuntihutan;
    Transform& body = ghost.transform();
    const Vec3 player = f.s.find("Player").transform().position();
    // Two handles describe the same ghost: kuntihutan is the component and objkuntilanak its scene
    // object. The house ghost uses objkuntilanak too, so they have to be kept in step.
    EXPECT_EQ(f.hutan.objkuntilanak.get(), &ghost.object());
    EXPECT_EQ(f.hutan.nomor, 1);
    EXPECT_EQ(f.hutan.nomorayat, 1);
    EXPECT_FLOAT_EQ(body.position().y, 152);
    EXPECT_NEAR(horizontalDistance(body.position(), player), 10, 0.1);
    // No tilt about x or z: the ghost may turn to face the player but must stay upright even
    // though the two stand at different heights.
    EXPECT_NEAR(body.eulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(body.eulerAngles().z, 0, 1e-3);
    EXPECT_TRUE(ghost.musik->isPlaying()) << "the screams";
    EXPECT_FALSE(f.shown("PanelAyat"));

    // A second later: the verse waits behind the tutorial, time stands still, nothing listens.
    f.s.seconds(0.9f);
    // Checks at 0.9 and 1.1 seconds bracket the one second delay from both sides.
    EXPECT_FALSE(f.shown("PanelTutorial"));
    f.s.seconds(0.2f);
    EXPECT_TRUE(f.shown("PanelTutorial"));
    EXPECT_TRUE(f.hutan.tutorial);
    EXPECT_TRUE(f.shown("PanelAyat"));
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat1[0]);
    EXPECT_EQ(f.text("TeksArab"), f.hutan.arab1[0]);
    EXPECT_EQ(f.timeScale(), 0);
    EXPECT_TRUE(f.s.get<PlayerController>("Player").locked);
    EXPECT_FALSE(f.driver.isReading());
    // sedangbaca and the driver's isReading are separate: the recitation has begun, which mutes
    // the listener, while the recogniser stays off until the tutorial is closed.
    EXPECT_TRUE(f.hutan.sedangbaca);
    EXPECT_EQ(f.s.world().service<Audio>().volume(), 0);
    // The flag is stored as the panel appears, before OK is pressed, so closing the game at this
    // point would still count the tutorial as seen.
    EXPECT_FLOAT_EQ(f.s.settings().getFloat("tutorial"), 1.0f);
    const Vec3 held = body.position();
    // The harness keeps running frames while the time scale is 0, so these two seconds would show
    // movement that ignored game time. The position is compared exactly for that reason.
    f.s.seconds(2);
    EXPECT_EQ(body.position(), held) << "the ghost waits with time";

    click(f.s, "TombolOk");
    EXPECT_EQ(f.timeScale(), 1);
    EXPECT_FALSE(f.shown("PanelTutorial"));
    EXPECT_FALSE(f.s.get<PlayerController>("Player").locked);
    EXPECT_TRUE(f.driver.isReading());

    // A hit's reaction asks for the verse again: it listens at once, with no tutorial.
    f.hutan.hitkunti();
    // Listening is stopped by hand so that the check after 4.1 seconds can pass only if the
    // reaction to the hit, due at 4 seconds, has started it again.
    f.hutan.berhentibacaayat();
    EXPECT_FALSE(f.driver.isReading());
    f.s.seconds(4.1f);
    EXPECT_FALSE(f.shown("PanelTutorial"));
    EXPECT_EQ(f.timeScale(), 1);
    EXPECT_TRUE(f.driver.isReading());
    EXPECT_TRUE(f.shown("PanelAyat"));
}

TEST(ForestGhosts, TheChasingGhostWalksOnItsOwnHeightAndStandsNextToThePlayer) {
    const TempFolder dir;
    Forest f(dir);
    f.s.seconds(3.5f);  // the level's start has let the player go
    kuntilhutan& ghost = chasingGhost(f);
    const Vec3 player = f.s.find("Player").transform().position();
    EXPECT_TRUE(f.hutan.bacaquran) << "closer than 25";
    // The ghost starts about 10 units away, so arriving within 6 seconds needs an average of
    // roughly 1.7 units a second. Only x and z have to meet; the height is checked separately
    // below.
    ASSERT_TRUE(f.s.until(
        [&] { return horizontalDistance(ghost.transform().position(), player) < 1e-3f; }, 6));
    EXPECT_FLOAT_EQ(ghost.transform().position().y, 152);
    // The player stands higher than 0.6 above the ghost's feet: it keeps walking on the spot.
    EXPECT_TRUE(ghost.animasi->isPlaying("jalan"));

    // Hurt, it stands still and bacaquran is left as it was.
    f.hutan.bacaquran = false;
    // The ghost is still well inside 25 units, where walking would set bacaquran again. The flag
    // staying false after the next frame shows that a hurt ghost leaves it alone.
    ghost.kenabaca();
    EXPECT_TRUE(ghost.kenaserang);
    EXPECT_TRUE(ghost.animasi->isPlaying("sakit"));
    f.s.frame();
    EXPECT_FALSE(f.hutan.bacaquran);
    EXPECT_FALSE(f.hutan.sedangbaca) << "the pain is heard";
}

TEST(ForestGhosts, TheGravePrayerRemovesTheChasingGhost) {
    const TempFolder dir;
    Forest f(dir);
    kuntilhutan& ghost = chasingGhost(f);
    (void)ghost;
    // bacadoa is raised directly, in place of the prayer itself. Both handles must be empty
    // afterwards, since a later spawn is refused while a kuntilanak is registered.
    f.hutan.bacadoa = true;
    f.s.frames(2);
    EXPECT_FALSE(f.hutan.kuntihutan);
    EXPECT_FALSE(f.hutan.objkuntilanak);
}

TEST(ForestGhosts, AGhostOrApparitionMadeWhileAKuntilanakIsPresentRemovesItselfSilently) {
    const TempFolder dir;
    Forest f(dir);
    kuntilhutan& first = chasingGhost(f);
    // Both kinds of spawn are tried against the ghost already present. Each newcomer has to leave
    // without taking over the handles, so kuntihutan must still point to the first one.
    f.hutan.buatkuntikejar();
    f.hutan.buatkuntikejut();
    f.s.frames(3);
    EXPECT_EQ(f.s.all<kuntilhutan>().size(), 1u);
    EXPECT_EQ(f.hutan.kuntihutan.get(), &first);
    EXPECT_FALSE(f.s.tryFind("KuntilanakKejut"));
    // An apparition that has really appeared restarts the startle timer when it vanishes. A
    // refused one must not, or each refusal would start another wait.
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejutterus"))
        << "a silent apparition starts nothing";
}

TEST(ForestGhosts, TheApparitionScreamsAndVanishesAfterHalfASecondRestartingTheStartleTimer) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    f.hutan.buatkuntikejut();
    f.s.frame();
    SceneObject& apparition = f.s.find("KuntilanakKejut");
    EXPECT_FLOAT_EQ(apparition.transform().position().y, 152);
    EXPECT_NEAR(horizontalDistance(apparition.transform().position(),
                                   f.s.find("Player").transform().position()),
                2, 0.01);
    // The timer is checked before and after the apparition goes: it is idle while the apparition
    // stands there and runs once it has vanished, so the next wait counts from the disappearance.
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
    f.s.seconds(0.55f);
    // The apparition reference above belongs to a removed object from here on, so the lookup goes
    // by name.
    EXPECT_FALSE(f.s.tryFind("KuntilanakKejut"));
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
}

TEST(ForestGhosts, TheStartleTimerWaitsAgainWhileAKuntilanakIsPresent) {
    const TempFolder dir;
    Forest f(dir);
    chasingGhost(f);
    f.hutan.buatkuntikejutlagi();
    EXPECT_TRUE(f.hutan.pertamamuncul2);
    // The first wait is 30 to 49 s; the ghost is present when it ends, so another one starts.
    f.s.seconds(50);
    // The longest first wait is 49 seconds, so a routine still running at 50 is a renewed wait and
    // not the original one.
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
    EXPECT_FALSE(f.s.tryFind("KuntilanakKejut"));
    // A chase wait that ends while a conversation runs spawns nothing and is not started again.
    f.hutan.HapusSemuaKuntil();
    // Set before the chase wait can end, because the conversation matters at the moment the wait
    // runs out. Ninety seconds spans the longest chase wait.
    f.hutan.sedangbicara = true;
    f.s.seconds(90);
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    EXPECT_FALSE(f.hutan.kuntihutan);
}

// -- Judging without a microphone: the result text set as the router sets it ------------------

struct Judged {
    // Text as the recogniser delivers it, with the closing newline.
    const char* heard;
    int hits;  // on the chasing ghost
    int nomorAfter;
};

// Carries no shared state; every case builds its own Forest. The plain TESTs named ForestJudging
// below do not use this class. That is allowed because the parameterised ones are registered under
// the suite name Results/ForestJudging.
class ForestJudging : public ::testing::TestWithParam<Judged> {};

TEST_P(ForestJudging, StepsPassInOrderAgainstOneResult) {
    const TempFolder dir;
    Forest f(dir);
    ASSERT_TRUE(f.ready());
    kuntilhutan& ghost = chasingGhost(f);
    // Gets past the one second scream, after which the verse is up and the driver listens. Judging
    // earlier would make the isReading and PanelAyat checks meaningless.
    f.s.seconds(1.1f);
    ASSERT_TRUE(f.driver.isReading());
    f.s.get<UiText>("Terdengar").text = GetParam().heard;
    // Judging reads the text from the Terdengar label, so the label has to be filled first. The
    // hit count and nomor change within this call; the ghost's reaction follows 4 seconds later.
    f.hutan.hasilayat1();
    EXPECT_EQ(ghost.berapahit, GetParam().hits);
    EXPECT_EQ(f.hutan.nomor, GetParam().nomorAfter);
    EXPECT_EQ(f.driver.isReading(), GetParam().hits == 0)
        << "a pass stops listening, a miss goes on";
    EXPECT_EQ(f.shown("PanelAyat"), GetParam().hits == 0);
}

// One result is tried on the step now due and, after a pass, on the next. With "qul audzu birabbin
// nas malikin nas", step 1 passes, step 2 passes and step 3 fails, giving 2 hits and nomor 3.
// Passing all three steps brings nomor back to 1. Words of a later step count for nothing while an
// earlier one is due.
INSTANTIATE_TEST_SUITE_P(
    Results, ForestJudging,
    ::testing::Values(Judged{"qul audzu birabbin nas\n", 1, 2},
                      Judged{"allahu akbar, qul huwallahu ahad\n", 0, 1},
                      Judged{"malikin nas\n", 0, 1},  // the second step's words at the first
                      Judged{"QUL AUDZU BIRABBIN NAS\n", 1, 2},  // the text is lower-cased
                      Judged{"qul audzu birabbin nas malikin nas\n", 2, 3},
                      Judged{"qul audzu birabbin nas, malikin nas, ilahin nas\n", 3, 1}));

TEST(ForestJudging, StepsPassedTogetherReactTogetherFourSecondsLater) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "three steps" : "two steps");
        const TempFolder dir;
        Forest f(dir);
        ASSERT_TRUE(f.ready());
        kuntilhutan& ghost = chasingGhost(f);
        f.s.seconds(1.1f);
        f.s.get<UiText>("Terdengar").text = all ? "qul audzu birabbin nas malikin nas ilahin nas\n"
                                                : "qul audzu birabbin nas malikin nas\n";
        f.hutan.hasilayat1();
        // The reactions of steps passed in one result are due at the same time, 4 seconds on, so
        // 4.1 seconds shows their combined outcome.
        f.s.seconds(4.1f);
        // The ghost reference may be used only in the else branch: after three hits its object has
        // been removed.
        if (all) {
            // The first reaction finds three hits: the ghost goes, its other reactions with it.
            EXPECT_FALSE(f.hutan.kuntihutan);
            EXPECT_FALSE(f.shown("PanelAyat"));
            EXPECT_FALSE(f.driver.isReading());
            EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
        } else {
            EXPECT_EQ(ghost.berapahit, 2);
            EXPECT_FALSE(ghost.kenaserang);
            EXPECT_TRUE(f.driver.isReading());
            // Steps count from 1 and verses from 0: two passes leave nomor at 3, whose verse is
            // ayat1[2].
            EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat1[2]) << "the verse of the step now due";
        }
    }
}

TEST(ForestJudging, FragmentsAreComparedAsWrittenAndAnEmptyOneMatchesAll) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    // No ghost has chosen a recitation here, so its number and step are set by hand.
    f.hutan.nomorayat = 1;
    f.hutan.nomor = 1;
    f.s.get<UiText>("Terdengar").text = "qul audzu birabbin nas\n";
    // The heard text is lower-cased before comparing but the fragment is not, so "Qul" can never
    // be found. A list of one fragment makes the outcome depend on it alone.
    f.hutan.hasil1 = {"Qul audzu"};
    f.hutan.hasilayat1();
    EXPECT_EQ(f.hutan.nomor, 1) << "a capital letter never matches";
    // The miss left nomor at 1, so the same step is judged again, and the empty fragment takes it
    // to 2.
    f.hutan.hasil1 = {""};
    f.hutan.hasilayat1();
    EXPECT_EQ(f.hutan.nomor, 2);
}

TEST(ForestJudging, TheOtherRecitationsCountTheirOwnSteps) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    f.s.get<UiText>("Terdengar").text =
        "qul huwallahu ahad allahus shamad lam yalid wa lam yulad wa lam yakul lahu kufuwan ahad\n";
    f.hutan.nomor = 1;
    f.hutan.hasilayat2();
    // Recitation 2 has four steps and this text holds them all, so nomor ends at 5, one past the
    // last.
    EXPECT_EQ(f.hutan.nomor, 5);

    f.s.get<UiText>("Terdengar").text = "bismillahir rahmanir rahim\n";
    f.hutan.nomor = 1;
    f.hutan.hasilayat3();
    // Recitation 3 moves on by itself: the next verse is on the panel straight after the pass,
    // with no ghost and no 4 second reaction in between.
    EXPECT_EQ(f.hutan.nomor, 2);
    EXPECT_TRUE(f.shown("PanelAyat"));
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat3[1]) << "the next verse at once";
    f.s.get<UiText>("Terdengar").text = "alhamdu lillahi rabbil alamin, ar rahmanir rahim\n";
    f.hutan.hasilayat3();
    // Starts from step 2 as the previous result left it; two passes in one result take nomor from
    // 2 to 4.
    EXPECT_EQ(f.hutan.nomor, 4);
}

TEST(ForestJudging, AStepPassedWithNoGhostAdvancesAndStopsListening) {
    const TempFolder dir;
    Forest f(dir);
    ASSERT_TRUE(f.ready());
    f.hutan.nomorayat = 1;
    f.hutan.nomor = 1;
    // Opens the verse and the microphone directly, since without a ghost nothing else asks for it.
    // The pass must still advance and close both, although there is no hit to count.
    f.hutan.bacaayat1();
    ASSERT_TRUE(f.driver.isReading());
    f.s.get<UiText>("Terdengar").text = "qul audzu birabbin nas\n";
    f.hutan.hasilayat1();
    EXPECT_EQ(f.hutan.nomor, 2);
    EXPECT_FALSE(f.driver.isReading());
    EXPECT_FALSE(f.shown("PanelAyat"));
}

TEST(ForestJudging, AStepWithoutAVerseLeavesThePanelAndSaysWhichStep) {
    const TempFolder dir;
    Forest f(dir);
    ASSERT_TRUE(f.ready());
    f.hutan.ayat1.resize(2);  // as a scene the checker would refuse
    // Step 3 needs ayat1[2], one past the end of the shortened list. The verse must be refused
    // before the panel opens or listening starts.
    f.hutan.nomor = 3;
    f.hutan.bacaayat1();
    EXPECT_FALSE(f.shown("PanelAyat"));
    EXPECT_FALSE(f.driver.isReading());
    EXPECT_TRUE(f.s.logged("recitation 1 has no verse for step 3"));
    // The other end of the range: counting back one from step 0 would give index -1.
    f.hutan.nomor = 0;
    f.hutan.bacaayat2();
    EXPECT_TRUE(f.s.logged("recitation 2 has no verse for step 0"));
}

// -- Health, defeat, revive --------------------------------------------------------------------

TEST(ForestHealth, ContactDrainsHealthDefeatShowsThePanelAndTheRewardRevivesWithOnlyTheChaseTimer) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    f.hutan.buatkuntisekarang();
    chasingGhost(f);
    ASSERT_TRUE(f.s.until([&] { return f.hutan.kenadamage; }, 8));
    EXPECT_LT(f.hutan.playerHealth, 100);
    const float touched = f.hutan.playerHealth;
    f.s.seconds(1);
    // At 50 physics steps a second, 0.2 each comes to 10. The recovery of 12 a second has to be
    // held off during contact, or health would rise by 2 instead.
    EXPECT_NEAR(f.hutan.playerHealth, touched - 10, 0.5) << "0.2 per physics step of 0.02 s";
    EXPECT_GT(f.s.get<UiImage>("DarahHutan").color.a, 0.1f);

    // Draining nearly 100 at 10 a second takes about 10 seconds, so 15 is enough.
    ASSERT_TRUE(f.s.until([&] { return f.shown("PanelKalahHutan"); }, 15));
    EXPECT_LE(f.hutan.playerHealth, 0);
    // Health may pass zero by no more than one step's loss of 0.2, so the drain has to end with
    // the defeat although the ghost is still in contact.
    EXPECT_GT(f.hutan.playerHealth, -0.2f - 1e-4f);
    EXPECT_NEAR(f.s.get<UiImage>("DarahHutan").color.a, 1, 0.01);
    EXPECT_TRUE(f.s.get<PlayerController>("Player").locked);
    EXPECT_FALSE(f.shown("PanelKontrol"));
    // The health stays at or below zero for this second; a controller that reacted to it on every
    // frame would log "kalah" again.
    f.s.seconds(1);
    EXPECT_EQ(f.lines("kalah"), 1) << "the panel is shown once";

    click(f.s, "TombolHidupLagi");
    f.s.frame();
    EXPECT_EQ(f.lines("hidup lagi"), 1);
    EXPECT_GT(f.hutan.playerHealth, 99.9f);
    EXPECT_FALSE(f.shown("PanelKalahHutan"));
    EXPECT_TRUE(f.shown("PanelKontrol"));
    EXPECT_FALSE(f.s.get<PlayerController>("Player").locked);
    EXPECT_FALSE(f.hutan.kuntihutan) << "every kuntil is removed";
    // The contact flag has to be cleared along with the ghost, as the ghost that set it is gone.
    // Left set, it would go on holding back recovery.
    EXPECT_FALSE(f.hutan.kenadamage);
    EXPECT_FALSE(f.hutan.bacaquran);
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_FALSE(f.driver.isReading());
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
}

TEST(ForestHealth, WithoutARewardedAdvertTheDefeatPanelStays) {
    const TempFolder dir;
    // The failure is scripted before the scene loads, so an advert requested during loading fails
    // as well.
    Forest f(dir, {.beforeLoad = [](Scenario& s) {
                 s.ads().scriptLoads(AdFormat::Rewarded,
                                     {ScriptedAdBackend::fails("tidak ada iklan")});
             }});
    f.s.seconds(1);
    // Health and the contact flag are set as a ghost's touch would leave them, which brings on the
    // defeat in the next frame without a chase.
    f.hutan.playerHealth = 0;
    f.hutan.kenadamage = true;
    f.s.frame();
    ASSERT_TRUE(f.shown("PanelKalahHutan"));
    click(f.s, "TombolHidupLagi");
    EXPECT_TRUE(f.shown("PanelKalahHutan"));
    EXPECT_EQ(f.lines("hidup lagi"), 0);
}

TEST(ForestHealth, HealthComesBackTwelvePerSecondOfGameTimeAndNotWhilePaused) {
    // Two frame rates show that recovery follows time and not frames: 0.2 a frame at 60 a second
    // and 0.6 at 20 both take 50 to 62.
    for (const float dt : {1.0f / 60, 1.0f / 20}) {
        SCOPED_TRACE(dt);
        const TempFolder dir;
        Forest f(dir, {.frameDt = dt});
        f.s.frame();
        f.hutan.playerHealth = 50;
        f.s.seconds(1);
        EXPECT_NEAR(f.hutan.playerHealth, 62, 0.3);
        f.s.world().time().setTimeScale(0);
        f.s.seconds(1);
        EXPECT_NEAR(f.hutan.playerHealth, 62, 0.3);
        f.s.world().time().setTimeScale(1);
        // One frame lifts 99.95 to 100.15 at 60 frames a second, or 100.55 at 20. The second frame
        // must add nothing: another 0.2 or 0.6 would break the upper bound. Health is therefore
        // not clamped to exactly 100.
        f.hutan.playerHealth = 99.95f;
        f.s.frames(2);
        EXPECT_GE(f.hutan.playerHealth, 100);
        EXPECT_LT(f.hutan.playerHealth, 100 + 12 * dt)
            << "stops at the first value at or above 100";
    }
}

// -- Sound and the Quran object ----------------------------------------------------------------

TEST(ForestSound, TheStoredVolumeHoldsExceptWhileReciting) {
    const TempFolder dir;
    Forest f(dir, {.beforeLoad = [](Scenario& s) { s.settings().setFloat("Volume", 0.4f); }});
    f.s.frame();
    Audio& audio = f.s.world().service<Audio>();
    EXPECT_FLOAT_EQ(audio.volume(), 0.4f);
    f.hutan.sedangbaca = true;
    // Set to 1 by hand so that the 0 after the next frame can only come from the controller.
    // Afterwards the volume returns to the stored 0.4, not to this 1.
    audio.setVolume(1);
    f.s.frame();
    EXPECT_EQ(audio.volume(), 0);
    f.hutan.sedangbaca = false;
    f.s.frame();
    EXPECT_FLOAT_EQ(audio.volume(), 0.4f);
}

TEST(ForestSound, TheQuranShowsWhileARecitationIsPossibleAndNoItemIsHeld) {
    const TempFolder dir;
    Forest f(dir);
    f.s.frame();
    UiImage& drop = *f.hutan.kontroliven->DropButton;
    // The enabled drop button is what stands for a held item. No ghost is present to rewrite
    // bacaquran, so the value set below holds between frames.
    drop.setEnabled(true);  // an item in hand
    f.hutan.bacaquran = true;
    f.s.frame();
    EXPECT_FALSE(f.shown("Alquran"));
    drop.setEnabled(false);
    f.s.frame();
    EXPECT_TRUE(f.shown("Alquran"));
    drop.setEnabled(true);
    f.s.frame();
    EXPECT_TRUE(f.shown("Alquran")) << "one already shown stays";
    f.hutan.bacaquran = false;
    f.s.frame();
    EXPECT_FALSE(f.shown("Alquran"));
}

// -- The house ghost -------------------------------------------------------------------------

TEST(ForestHouseGhost, ItTakesThePlaceOfAChasingGhostAndLeavesTheChaseTimerIdle) {
    const TempFolder dir;
    Forest f(dir);
    kuntilhutan& chaser = chasingGhost(f);
    (void)chaser;
    // The step and the contact flag are moved off their starting values so that the resets to 1
    // and false can be seen.
    f.hutan.nomor = 3;
    f.hutan.kenadamage = true;
    f.s.find("KuntilanakRumah").setActive(true);
    f.s.frames(2);
    kuntilsandra& house = f.s.get<kuntilsandra>("KuntilanakRumah");
    EXPECT_EQ(f.s.all<kuntilhutan>().size(), 0u);
    EXPECT_EQ(f.hutan.objkuntilanak.get(), &house.object());
    EXPECT_EQ(f.hutan.kuntisandra.get(), &house);
    EXPECT_FALSE(f.hutan.kuntihutan);
    EXPECT_FALSE(f.hutan.kenadamage);
    EXPECT_EQ(f.hutan.nomor, 1);
    // Other removals of a chasing ghost start the chase timer again; here it must stay idle,
    // because the house ghost now holds the place.
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
}

TEST(ForestHouseGhost, AHitOutsideItsZoneGoesIdleWithoutAVerse) {
    const TempFolder dir;
    Forest f(dir);
    ASSERT_TRUE(f.ready());
    f.s.find("KuntilanakRumah").setActive(true);
    f.s.frame();
    kuntilsandra& house = f.s.get<kuntilsandra>("KuntilanakRumah");
    f.hutan.nomorayat = 2;
    // kena false puts the player outside the zone. The hit still counts and hurts, but after 4
    // seconds the ghost goes idle instead of asking for a verse.
    house.kena = false;
    f.hutan.hitkunti();
    EXPECT_EQ(house.berapahit, 1);
    EXPECT_TRUE(house.animasi->isPlaying("sakit"));
    f.s.seconds(4.1f);
    EXPECT_TRUE(house.animasi->isPlaying("idle"));
    EXPECT_FALSE(f.shown("PanelAyat"));
    EXPECT_FALSE(f.driver.isReading());
    EXPECT_FALSE(f.hutan.bacaquran) << "follows kena every frame";
}

// -- Developer keys ----------------------------------------------------------------------------

TEST(ForestDeveloperKeys, SpawnOnlyInARunStartedWithTheDeveloperSwitch) {
    // Both runs get the same key script, so the developer switch alone accounts for the
    // difference.
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "--dev" : "a player's run");
        const TempFolder dir;
        Forest f(dir, {.developer = developer,
                       .input = "0.5 key down Z\n0.6 key up Z\n1 key down M\n1.1 key up M\n"});
        f.s.seconds(2);
        EXPECT_EQ(bool(f.hutan.kuntihutan), developer);
        EXPECT_EQ(f.lines("buat"), developer ? 1 : 0);
        EXPECT_EQ(f.hutan.isRoutineRunning("buatkuntikejutterus"), developer);
    }
}

// -- What a forest scene must hold -------------------------------------------------------------

TEST(ForestSceneCheck, RefusesVerseListsShorterThanTheirStepsAndFragmentsThatCanNeverMatch) {
    struct Case {
        const char* field;
        nlohmann::json value;
        const char* message;  // empty: accepted
    };
    // A fragment may begin or end inside a word, as "in nas" and "audzu bir" do, but a word
    // followed by a space must be complete. So "bismillah rahmanir" is refused, because the
    // dictionary word is "bismillahir". The messages are parts of the full error text.
    const Case cases[] = {
        {"ayat1", {"satu", "dua"}, "field ayat1: holds 2 verses, the recitation has 3 steps"},
        {"arab2", {"a", "b", "c"}, "field arab2: holds 3 verses, the recitation has 4 steps"},
        {"ayat3", nlohmann::json::array(), "field ayat3: holds 0 verses"},
        {"hasil2",
         {"malikin nas", "Malikin"},
         "field hasil2[1] \"Malikin\": holds a capital letter"},
        {"hasil44",
         {"kufuwan ahadun"},
         "field hasil44[0] \"kufuwan ahadun\": the recogniser cannot write the word \"ahadun\""},
        {"hasil111", {"bismillah rahmanir"}, "the recogniser cannot write the word \"bismillah\""},
        {"hasil222", {"alhamdu  lillahi"}, "two spaces in a row"},
        {"hasil333",
         {"subhanallah"},
         "field hasil333[0] \"subhanallah\": the recogniser writes no word holding"},
        {"hasil1", {"audzu bir", "in nas", "", "nas"}, ""},
    };
    const TempFolder dir;
    Forest f(dir);
    std::ifstream in(SAMERTI_FOREST_SCENE);
    const nlohmann::json scene = nlohmann::json::parse(in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh copy for each case, so that one broken field does not carry over and mask the
        // next.
        nlohmann::json broken = scene;
        for (auto& object : broken["objects"])
            if (object.value("name", "") == "Player")
                for (auto& component : object["components"])
                    if (component["type"] == "kontrolhutan") component[c.field] = c.value;
        const auto file = dir.write("hutan.json", broken.dump());
        const Result<void> checked = f.s.world().scenes().checkFile(file, "hutan.json");
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(checked.ok()) << checked.error();
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_NE(checked.error().find(c.message), std::string::npos) << checked.error();
            EXPECT_NE(checked.error().find("component kontrolhutan"), std::string::npos)
                << checked.error();
        }
    }
}

TEST(RecitationWords, TheVocabularyIsTheRecognisersDictionary) {
    // The list must stay sorted and hold whole words as the recogniser writes them, since
    // fragments are checked against it.
    const auto words = recitationWords();
    for (const char* word : {"qul", "audzu", "birabbin", "nas", "kufuwan", "ar", "akbar"})
        EXPECT_TRUE(std::find(words.begin(), words.end(), word) != words.end()) << word;
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    // checkFragment returns the reason for refusing a fragment, so an empty string means it was
    // accepted.
    EXPECT_EQ(checkFragment("qul audzu birabbin nas"), "");
    EXPECT_EQ(checkFragment(" nas"), "") << "a space before a word";
    EXPECT_EQ(checkFragment("nas qul au"), "") << "the last word may be cut short";
    // The leading "s" could be the end of "nas", but no word starts with "qulx", so the cut last
    // word is what fails.
    EXPECT_NE(checkFragment("s qulx"), "");
}

}  // namespace
}  // namespace samerti::test
