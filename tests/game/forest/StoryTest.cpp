// The forest's story encounters on the forest test scene, played through the scenario harness as
// the player plays them: the man's two conversations, the inner eye and the Quran; the old
// house's zones, the house ghost inside and outside its zone, the girl saved and talking; the
// grave's prayer recited into the microphone, the girl of the ending, "kotak", the pocong and
// the win panel.

#include <string>

#include <gtest/gtest.h>

#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Transform.h"
#include "engine/ui/TextPrinter.h"
#include "game/forest/ceweksandra.h"
#include "game/forest/kuntilsandra.h"
#include "game/forest/orangmuslim.h"
#include "game/forest/pocongkejut.h"
#include "game/forest/scrcewektamat.h"
#include "game/forest/scrkuburan.h"
#include "game/player/PlayerController.h"
#include "tests/game/forest/ForestScene.h"
#include "tests/support/UiClick.h"

namespace samerti::test {
namespace {

bool locked(Forest& f) { return f.s.get<PlayerController>("Player").locked; }

// Puts the player at `at` (feet height 153.01 is on the floor) and lets physics see her there.
void place(Forest& f, Vec3 at) {
    f.s.find("Player").transform().setPosition(at);
    f.s.frames(3);
}

void walk(Forest& f, const char* key, float seconds) {
    f.s.play(std::string("0 key down ") + key + "\n" + std::to_string(seconds) + " key up " + key +
             "\n");
    f.s.seconds(seconds + 0.1f);
}

// Clicks a conversation's advance button `times` times, letting each line type for a moment.
void advance(Forest& f, const char* button, int times) {
    for (int i = 0; i < times; ++i) click(f.s, button);
}

bool noErrors(const Scenario& s) {
    for (const Scenario::LogLine& line : s.log())
        if (line.level == LogLevel::Error) {
            ADD_FAILURE() << line.text;
            return false;
        }
    return true;
}

TEST(ForestStory, TheMansConversationsTheInnerEyeAndTheQuranStartTheTimersAndTheMission) {
    const TempFolder dir;
    Forest f(dir, {.frameDt = 0.02f});
    f.s.seconds(3.2f);  // the lives screen lets her go
    orangmuslim& man = f.s.get<orangmuslim>("OrangMuslim");
    EXPECT_EQ(f.s.get<AnimStateMachine>("OrangMuslim").currentStateName(), "idle");

    // Near him the talk button shows; walking away hides it.
    EXPECT_FALSE(f.shown("TombolBicara"));
    walk(f, "W", 0.6f);
    EXPECT_TRUE(f.shown("TombolBicara"));
    walk(f, "S", 0.6f);
    EXPECT_FALSE(f.shown("TombolBicara"));
    man.KLIK();
    EXPECT_FALSE(man.sudahbicara) << "the talk button is hidden: nothing happens";
    walk(f, "W", 0.6f);
    ASSERT_TRUE(f.shown("TombolBicara"));

    click(f.s, "TombolBicara");
    EXPECT_TRUE(man.sudahbicara);
    EXPECT_TRUE(locked(f));
    EXPECT_TRUE(f.hutan.matabatin);
    EXPECT_FALSE(f.shown("PanelKontrol"));
    EXPECT_FALSE(f.shown("TombolBicara"));
    EXPECT_TRUE(f.shown("KunciHutan"));
    EXPECT_TRUE(f.shown("Percakapan1"));
    EXPECT_FALSE(f.s.get<AudioSource>("MusikLatar").isPlaying());
    walk(f, "S", 0.6f);
    EXPECT_FALSE(f.shown("TombolBicara")) << "once the talk has begun, leaving changes nothing";

    // More clicks than the first conversation has lines: the count waits at 13 and the eye
    // button comes once, 2 seconds after the count reached 13.
    advance(f, "Lanjut1", 30);
    EXPECT_EQ(man.nomor, 13);
    EXPECT_EQ(f.s.get<TextPrinter>("Percakapan1").text(),
              "Mirna : Baik lah pak, saya bersedia, jika itu bisa membuat saya keluar dari alam "
              "samerti ini.");
    ASSERT_TRUE(f.s.until([&] { return f.shown("TombolMata"); }, 2.1f));
    EXPECT_FALSE(f.shown("TombolAlquran"));

    click(f.s, "TombolMata");
    EXPECT_FALSE(f.shown("TombolMata"));
    EXPECT_FALSE(f.shown("Percakapan1"));
    f.s.seconds(5.8f);
    EXPECT_FALSE(f.shown("EfekMata"));
    f.s.seconds(0.2f);
    EXPECT_TRUE(f.shown("EfekMata"));
    EXPECT_EQ(f.s.get<AnimStateMachine>("OrangMuslim").currentStateName(), "bukabatin");
    f.s.seconds(5.8f);
    EXPECT_FALSE(f.shown("Percakapan2"));
    f.s.seconds(0.2f);
    EXPECT_TRUE(f.shown("Percakapan2"));
    EXPECT_FALSE(f.shown("EfekMata"));
    EXPECT_EQ(f.s.get<AnimStateMachine>("OrangMuslim").currentStateName(), "idle");

    advance(f, "Lanjut2", 12);
    EXPECT_EQ(man.nomor, 20);
    EXPECT_EQ(f.s.get<TextPrinter>("Percakapan2").text(),
              "Bapak : Baiklah nak semoga kamu berhasil.");
    ASSERT_TRUE(f.s.until([&] { return f.shown("TombolAlquran"); }, 2.1f));
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));

    click(f.s, "TombolAlquran");
    ASSERT_TRUE(f.s.until([&] { return !locked(f); }, 5)) << "the advert closes";
    EXPECT_EQ(f.s.ads().presented(), 1);
    EXPECT_EQ(f.text("TeksMisi"), "Misi : Menyelamatkan sulis di rumah tua");
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
    EXPECT_TRUE(f.shown("PanelKontrol"));
    EXPECT_FALSE(f.shown("TombolAlquran"));
    EXPECT_FALSE(f.shown("Percakapan2"));
    EXPECT_TRUE(f.s.get<AudioSource>("MusikLatar").isPlaying());

    // He goes once she is more than 20 units away.
    const Vec3 him = f.s.find("OrangMuslim").transform().position();
    place(f, {him.x, 153.01f, him.z + 19.5f});
    EXPECT_NE(f.s.tryFind("OrangMuslim"), nullptr);
    place(f, {him.x, 153.01f, him.z + 20.5f});
    EXPECT_EQ(f.s.tryFind("OrangMuslim"), nullptr);
    EXPECT_TRUE(noErrors(f.s));
}

// Passes the current step of the house ghost's recitation as a recognised result would.
void recite(Forest& f, const std::string& heard) {
    f.s.get<UiText>("Terdengar").text = heard;
    f.hutan.hasilayat2();
}

TEST(ForestStory, TheHouseGhostsZoneInsideAndOutsideThenTheGirlIsSavedAndTalks) {
    const TempFolder dir;
    Forest f(dir, {.frameDt = 0.02f});
    f.s.seconds(3.2f);
    f.hutan.buatkuntisekarang();
    ASSERT_TRUE(f.ready());

    place(f, {60, 153.01f, 49});
    EXPECT_EQ(f.s.tryFind("BatasSandra1"), nullptr) << "the boundary fires once";
    EXPECT_TRUE(f.shown("Sulis"));
    ASSERT_TRUE(f.shown("KuntilanakRumah"));
    f.s.frames(2);
    kuntilsandra& ghost = f.s.get<kuntilsandra>("KuntilanakRumah");
    EXPECT_EQ(f.hutan.objkuntilanak.get(), &ghost.object());

    // Inside its zone: the scream, the verse of the current step, listening, silence.
    place(f, {58, 153.01f, 60});
    EXPECT_TRUE(ghost.kena);
    EXPECT_TRUE(ghost.kena2);
    EXPECT_TRUE(f.hutan.sedangbaca);
    EXPECT_EQ(f.hutan.nomorayat, 2);
    EXPECT_TRUE(f.shown("PanelAyat"));
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat2[0]);
    EXPECT_TRUE(f.driver.isReading());

    recite(f, "qul huwallahu ahad");
    EXPECT_EQ(ghost.berapahit, 1);
    // Outside: listening stops and the sound comes back; the hit's reaction shows no verse.
    place(f, {58, 153.01f, 54});
    EXPECT_FALSE(ghost.kena);
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_FALSE(f.shown("PanelAyat"));
    EXPECT_FALSE(f.driver.isReading());
    f.s.seconds(4.2f);
    EXPECT_FALSE(f.shown("PanelAyat"));
    // Back inside: the verse of the current step again, without a second scream.
    place(f, {58, 153.01f, 60});
    EXPECT_TRUE(f.shown("PanelAyat"));
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat2[1]);
    EXPECT_TRUE(f.driver.isReading());

    for (const char* heard :
         {"allahus shamad", "lam yalid wa lam yulad", "wa lam yakul lahu kufuwan ahad"}) {
        recite(f, heard);
        f.s.seconds(4.2f);
    }
    EXPECT_EQ(f.s.tryFind("KuntilanakRumah"), nullptr);
    ceweksandra& girl = f.s.get<ceweksandra>("Sulis");
    EXPECT_TRUE(girl.selamat);
    EXPECT_TRUE(f.s.get<ClipPlayer>("Sulis").isPlaying("idle"));
    EXPECT_TRUE(f.shown("TitikBicara")) << "the talk point opens";

    // With the ghost gone the zone does nothing: leaving it keeps a chasing ghost's verse going.
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_FALSE(f.driver.isReading());
    f.hutan.nomor = 1;  // as a chasing ghost sets them
    f.hutan.nomorayat = 1;
    f.hutan.sedangbaca = true;
    f.hutan.bacaayat1();
    place(f, {58, 153.01f, 54});
    EXPECT_TRUE(f.hutan.sedangbaca);
    EXPECT_TRUE(f.driver.isReading());
    EXPECT_TRUE(f.shown("PanelAyat"));
    f.hutan.berhentibacaayat();
    f.hutan.sedangbaca = false;

    // The talk point: its button shows while she stands on it.
    place(f, {63, 153.01f, 60});
    EXPECT_TRUE(f.shown("TombolBicaraSulis"));
    EXPECT_TRUE(f.shown("AnimasiKlikSulis"));
    place(f, {63, 153.01f, 56});
    EXPECT_FALSE(f.shown("TombolBicaraSulis"));
    EXPECT_FALSE(f.shown("AnimasiKlikSulis"));
    place(f, {63, 153.01f, 60});
    ASSERT_TRUE(f.shown("TombolBicaraSulis"));

    click(f.s, "TombolBicaraSulis");
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
    EXPECT_TRUE(f.hutan.sedangbicara);
    EXPECT_TRUE(f.hutan.bacakuburan);
    EXPECT_TRUE(girl.sudahbicara);
    EXPECT_TRUE(locked(f));
    EXPECT_FALSE(f.shown("PanelKontrol"));
    EXPECT_TRUE(f.shown("Percakapan3"));
    EXPECT_EQ(f.s.tryFind("TitikBicara"), nullptr);
    EXPECT_EQ(f.s.tryFind("AnimasiKlikSulis"), nullptr);

    advance(f, "Lanjut3", 11);
    EXPECT_FALSE(f.shown("TombolTutup"));
    advance(f, "Lanjut3", 20);
    EXPECT_EQ(girl.nomor, 12);
    EXPECT_TRUE(f.shown("TombolTutup"));
    EXPECT_EQ(f.s.get<TextPrinter>("Percakapan3").text(),
              "Sulih : Terimakasih banyak mbak atas bantuannya.");

    click(f.s, "TombolTutup");
    ASSERT_TRUE(f.s.until([&] { return !locked(f); }, 5)) << "the advert closes";
    EXPECT_EQ(f.text("TeksMisi"), "Misi : Mencari kuburan laras");
    EXPECT_FALSE(f.hutan.sedangbicara);
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    EXPECT_TRUE(f.hutan.isRoutineRunning("buatkuntikejutterus"));
    EXPECT_TRUE(f.shown("PanelKontrol"));
    EXPECT_FALSE(f.shown("Percakapan3"));
    EXPECT_FALSE(f.shown("TombolTutup"));
    EXPECT_FALSE(f.shown("TombolBicaraSulis"));

    // She goes once the player is more than 10 units away.
    place(f, {68, 153.01f, 69.5f});
    EXPECT_NE(f.s.tryFind("Sulis"), nullptr);
    place(f, {68, 153.01f, 70.5f});
    EXPECT_EQ(f.s.tryFind("Sulis"), nullptr);
    EXPECT_TRUE(noErrors(f.s));
}

TEST(ForestStory, TheReadButtonWaitsForTheTalkAndForNoKuntilanak) {
    const TempFolder dir;
    Forest f(dir, {.frameDt = 0.02f});
    f.s.seconds(3.2f);
    place(f, {-30, 153.01f, 0});
    EXPECT_FALSE(f.shown("TombolBaca")) << "the grave is not yet known";
    place(f, {-30, 153.01f, -5});

    f.hutan.bacakuburan = true;
    f.s.find("KuntilanakRumah").setActive(true);
    f.s.frames(2);
    ASSERT_TRUE(f.hutan.objkuntilanak);
    place(f, {-30, 153.01f, 0});
    EXPECT_FALSE(f.shown("TombolBaca")) << "a kuntilanak is present";
    f.s.world().destroy(*f.hutan.objkuntilanak);
    f.s.frames(2);
    EXPECT_FALSE(f.shown("TombolBaca")) << "looked for only on stepping on";
    place(f, {-30, 153.01f, -5});
    place(f, {-30, 153.01f, 0});
    EXPECT_TRUE(f.shown("TombolBaca"));
    place(f, {-30, 153.01f, -5});
    EXPECT_FALSE(f.shown("TombolBaca"));
}

// The prayer, recited into the microphone after the read button: each recognised step shows the
// next verse at once; the third ends it. The ending: the effect, 1 s later the ending, 1 s later
// the girl speaks, 13 s later she walks; at "kotak" she goes, 4 s later the pocong screams, 2 s
// later the win panel.
TEST(ForestStory, TheGravesPrayerLeadsThroughTheGirlsWalkKotakAndThePocongToTheWinPanel) {
    constexpr float kRead = 5;  // real seconds: the read button is clicked
    std::string script;
    float at = kRead + 0.6f;
    for (const char* name : {"bismillah", "alhamdu", "arrahman"}) {
        script += std::to_string(at) + " " + utterance(name).string() + "\n";
        at += wavSeconds(utterance(name)) + 1.5f;
    }
    const TempFolder dir;
    Forest f(dir, {.micScript = script, .frameDt = 0.02f});
    ASSERT_TRUE(f.ready());
    f.s.seconds(3.2f);
    f.hutan.bacakuburan = true;
    f.hutan.buatkuntisekarang();
    place(f, {-30, 153.01f, 0});
    ASSERT_TRUE(f.shown("TombolBaca"));
    ASSERT_TRUE(f.s.until([&] { return f.s.world().time().unscaledTime() >= kRead - 0.1; }, kRead));
    click(f.s, "TombolBaca");

    scrkuburan& grave = f.s.get<scrkuburan>("KuburanLaras");
    EXPECT_TRUE(grave.sudahbaca);
    EXPECT_FALSE(f.shown("TombolBaca"));
    EXPECT_EQ(f.hutan.nomorayat, 3);
    EXPECT_EQ(f.hutan.nomor, 1);
    EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat3[0]);
    EXPECT_TRUE(f.driver.isReading());
    EXPECT_TRUE(f.hutan.bacadoa);
    EXPECT_TRUE(f.hutan.sedangbicara);
    EXPECT_TRUE(f.hutan.sedangbaca);
    EXPECT_TRUE(locked(f));
    EXPECT_FALSE(f.shown("PanelKontrol"));
    EXPECT_FALSE(f.hutan.isRoutineRunning("buatkuntikejarterus"));
    place(f, {-30, 153.01f, -5});
    EXPECT_FALSE(f.shown("TombolBaca")) << "stepping off and on during the prayer shows nothing";

    for (int step = 2; step <= 3; ++step) {
        ASSERT_TRUE(f.s.until([&] { return f.hutan.nomor == step; }, 8)) << f.text("Terdengar");
        EXPECT_EQ(f.text("TeksAyat"), f.hutan.ayat3[size_t(step - 1)]);
        EXPECT_TRUE(f.driver.isReading()) << "listening goes on between the prayer's steps";
    }
    ASSERT_TRUE(f.s.until([&] { return f.hutan.nomor == 4; }, 8)) << f.text("Terdengar");
    EXPECT_TRUE(f.hutan.bacaquransudah);
    EXPECT_FALSE(f.shown("PanelAyat"));
    EXPECT_FALSE(f.hutan.sedangbaca);
    EXPECT_FALSE(f.hutan.bacaquran);
    EXPECT_TRUE(f.shown("EfekTamat"));
    f.s.frame();
    EXPECT_FALSE(f.driver.isReading());
    EXPECT_FALSE(f.s.get<AudioSource>("MusikLatar").isPlaying());

    f.s.seconds(1.05f);
    EXPECT_TRUE(f.shown("Tamat"));
    EXPECT_FALSE(f.shown("EfekTamat"));
    f.s.seconds(1.0f);
    EXPECT_TRUE(f.s.get<AudioSource>("CewekTamat").isPlaying()) << "the girl speaks";
    scrcewektamat& girl = f.s.get<scrcewektamat>("CewekTamat");
    f.s.seconds(12.8f);
    EXPECT_FALSE(girl.jalan);
    f.s.seconds(0.3f);
    EXPECT_TRUE(girl.jalan);
    EXPECT_TRUE(f.s.get<ClipPlayer>("CewekTamat").isPlaying("jalan"));

    ASSERT_TRUE(f.s.until([&] { return f.s.tryFind("CewekTamat") == nullptr; }, 5))
        << "she reaches kotak";
    EXPECT_FALSE(f.shown("SosokPocong"));
    f.s.seconds(3.9f);
    EXPECT_FALSE(f.shown("SosokPocong"));
    f.s.seconds(0.2f);
    EXPECT_TRUE(f.shown("SosokPocong"));
    EXPECT_TRUE(f.s.get<AudioSource>("Pocong").isPlaying());
    EXPECT_FALSE(f.shown("PanelMenang"));
    f.s.seconds(2);
    EXPECT_TRUE(f.shown("PanelMenang"));
    EXPECT_TRUE(locked(f)) << "frozen through the ending";
    EXPECT_FALSE(f.shown("PanelKontrol"));
}

// The pocong's delayed call of its routine at creation makes the routine without starting it:
// the win panel waits for the girl (or mulai).
TEST(ForestStory, ThePocongsDelayedCallAtCreationStartsNothing) {
    const TempFolder dir;
    Forest f(dir, {.frameDt = 0.02f});
    pocongkejut& pocong = f.s.get<pocongkejut>("Pocong");
    f.s.seconds(1.9f);
    EXPECT_TRUE(pocong.isCallPending("menang"));
    f.s.seconds(0.2f);
    EXPECT_FALSE(pocong.isCallPending("menang"));
    EXPECT_FALSE(pocong.isRoutineRunning("menang"));
    f.s.seconds(10);
    EXPECT_FALSE(f.shown("SosokPocong"));
    EXPECT_FALSE(f.shown("PanelMenang"));

    pocong.mulai();
    f.s.seconds(4.1f);
    EXPECT_TRUE(f.shown("SosokPocong"));
    f.s.seconds(2);
    EXPECT_TRUE(f.shown("PanelMenang"));
}

// L finishes the prayer only in a run started with --dev.
TEST(ForestStory, TheDeveloperKeyLEndsThePrayerOnlyForDevelopers) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        const TempFolder dir;
        Forest f(
            dir,
            {.developer = developer, .input = "3.5 key down L\n3.6 key up L\n", .frameDt = 0.02f});
        f.s.seconds(4);
        EXPECT_EQ(f.shown("EfekTamat"), developer);
        EXPECT_EQ(f.hutan.bacaquransudah, developer);
        EXPECT_EQ(locked(f), developer);
        EXPECT_EQ(f.shown("PanelKontrol"), !developer);
    }
}

}  // namespace
}  // namespace samerti::test
