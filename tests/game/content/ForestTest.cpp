// The real forest, "hutan", compiled from its plan: the ground joins the start to every story
// place without a maze between them, every story object is wired to the one it needs, the
// verses' fragments are what the recogniser can write, and the story plays in its order from the
// intro to the win panel. And the practice screen's phrases, which the same recogniser hears.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nav/Navigation.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"
#include "game/forest/batassandra.h"
#include "game/forest/ceweksandra.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/forest/orangmuslim.h"
#include "game/forest/pocongkejut.h"
#include "game/forest/scrcewektamat.h"
#include "game/forest/scrkuburan.h"
#include "game/player/PlayerController.h"
#include "game/speech/VoskResultText.h"
#include "game/speech/scrpengujian.h"
#include "game/speech/VoskSpeechToText.h"
#include "game/world/Door.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "game/world/ItemsDatabase.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiClick.h"

namespace samerti::test {
namespace {

// How the recogniser writes each step of the three recitations (lower case, its own spelling).
const std::vector<std::string> kChaseHeard = {"qul audzu birabbin nas", "malikin nas", "ilahin nas"};
const std::vector<std::string> kHouseHeard = {"qul huwallahu ahad", "allahus shamad",
                                              "lam yalid wa lam yulad",
                                              "wa lam yakul lahu kufuwan ahad"};
const std::vector<std::string> kGraveHeard = {"bismillahir rahmanir rahim",
                                              "alhamdu lillahi rabbil alamin", "ar rahmanir rahim"};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

float pathLength(const NavPath& path) {
    float length = 0;
    for (size_t i = 1; i < path.corners.size(); ++i)
        length += distance(path.corners[i - 1], path.corners[i]);
    return length;
}

struct Level {
    explicit Level(const TempFolder& dir, bool tutorialSeen = true)
        : s({.scene = "hutan",
             .mic = dir.write("mic.txt", "# a quiet forest\n").string(),
             .frameDt = 0.02f,
             .dataFolder = dir / "data",
             .beforeLoad =
                 [tutorialSeen](Scenario& sc) {
                     if (tutorialSeen) sc.settings().setFloat("tutorial", 1.0f);
                 }}),
          hutan(s.get<kontrolhutan>("Player")) {}

    [[nodiscard]] bool shown(const char* name) const {
        const SceneObject* o = s.tryFind(name);
        return o && o->activeInHierarchy();
    }
    [[nodiscard]] std::string text(const char* name) const { return s.get<UiText>(name).text; }

    // Stands the player `back` metres from `target` on the side of `from`, facing it, the camera
    // looking at `lookAt` (the target's own height when not given), and lets physics see her.
    void standBefore(Vec3 target, Vec3 from, float back, std::optional<Vec3> lookAt = {}) {
        Vec3 away = flat(from - target);
        away = away * (1.0f / std::max(0.001f, std::sqrt(dot(away, away))));
        const Vec3 at = target + away * back;
        SceneObject& player = s.find("Player");
        player.transform().setPosition({at.x, 153.05f, at.z});
        aim(lookAt.value_or(target));
        s.frames(5);
    }
    void aim(Vec3 point) {
        PlayerController& pc = s.get<PlayerController>("Player");
        const Vec3 eye = pc.cameraTransform->position();
        const Vec3 d = point - eye;
        const float yaw = std::atan2(d.x, d.z) * 180 / std::numbers::pi_v<float>;
        const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 180 /
                            std::numbers::pi_v<float>;
        pc.Look = {yaw, pitch};
    }
    void interact() {
        s.play("0 tap Interact\n");
        s.seconds(0.1f);
    }
    // The recogniser's result for `heard`, as the driver hands it over.
    void hear(const std::string& heard) {
        s.get<VoskResultText>().OnTranscriptionResult(R"({"alternatives": [{"text": ")" + heard +
                                                      R"("}]})");
        s.frame();
    }
    void advance(const char* button, int presses) {
        for (int i = 0; i < presses; ++i) click(s, button);
    }

    Scenario s;
    kontrolhutan& hutan;
};

TEST(ForestLevel, TheGroundJoinsTheStartToEveryStoryPlaceWithoutAMazeAndKeepsHerIn) {
    const TempFolder dir;
    Level l(dir);
    const Navigation& nav = l.s.world().service<Navigation>();
    ASSERT_NE(nav.surface(), nullptr);
    const Vec3 start = l.s.find("Player").transform().position();
    EXPECT_NEAR(start.y, 153, 0.1f) << "the floor of the forest is at 152";

    // In the story's order: each place from the one before, and each from the start.
    const char* places[] = {"OrangMuslim", "KunciHutan",  "BatasSandra1", "BatasSandra2",
                            "TitikBicara", "Sulis",       "KuburanLaras", "CewekTamat"};
    Vec3 previous = start;
    for (const char* name : places) {
        SCOPED_TRACE(name);
        const Vec3 goal = l.s.find(name).transform().position();
        for (Vec3 from : {start, previous}) {
            const NavPath path = nav.findPath(from, goal);
            ASSERT_EQ(path.status, NavStatus::Success) << "cut off";
            EXPECT_LT(distance(flat(path.corners.back()), flat(goal)), 1.5f);
            // Not a maze: the way round trees and walls is at most half again the straight line.
            EXPECT_LT(pathLength(path), 1.5f * distance(flat(from), flat(goal)) + 6);
        }
        previous = goal;
    }

    // She cannot leave: beyond the last trees there is no ground to stand on, and the edge stops
    // her walking before it.
    const NavPath out = nav.findPath(start, start + Vec3{0, 0, -30});
    EXPECT_NE(out.status, NavStatus::Success);
    ASSERT_TRUE(l.s.until([&] { return l.shown("Player"); }, 12));
    SceneObject& player = l.s.find("Player");
    player.transform().setPosition({start.x, start.y, 4});
    l.s.play("0 key down S\n3 key up S\n");
    l.s.seconds(3.2f);
    EXPECT_LT(player.transform().position().z, 3) << "she walked south to the edge";
    EXPECT_GT(player.transform().position().z, 2.2f) << "she walked through the edge";
    EXPECT_GT(player.transform().position().y, 152.5f) << "she fell through the floor";
}

TEST(ForestLevel, EveryStoryObjectIsWiredToTheOneItNeeds) {
    const TempFolder dir;
    Level l(dir);
    Scenario& s = l.s;
    SceneObject& player = s.find("Player");

    // The key the man reveals opens the old house's door and is known to the inventory.
    orangmuslim& man = s.get<orangmuslim>("OrangMuslim");
    ASSERT_TRUE(man.objkunci);
    EXPECT_FALSE(man.objkunci->activeSelf()) << "seen only once the inner eye opens";
    const Item* key = man.objkunci->tryGet<Item>();
    ASSERT_NE(key, nullptr);
    Door& door = s.get<Door>("PintuRumahTua");
    EXPECT_EQ(key->itemID, 50000);
    EXPECT_EQ(door.keyID, 50000);
    EXPECT_TRUE(door.locked);
    EXPECT_EQ(&*door.hutan, &l.hutan);
    bool known = false;
    for (const Database& item : s.get<ItemsDatabase>().Items) known |= item.id == 50000;
    EXPECT_TRUE(known);
    EXPECT_NEAR(man.objkunci->transform().position().x, s.find("Rel1").transform().position().x,
                1.0f)
        << "the hint sends her to the railway: the key lies between the rails";

    // The old house: its three zones, the ghost holding the girl, the talk point its defeat shows.
    std::vector<int> zones;
    for (batassandra* zone : s.all<batassandra>()) zones.push_back(zone->nomor);
    std::sort(zones.begin(), zones.end());
    EXPECT_EQ(zones, (std::vector<int>{1, 2, 3}));
    const batassandra& zone1 = s.get<batassandra>("BatasSandra1");
    kuntilsandra& ghost = s.get<kuntilsandra>("KuntilanakRumah");
    ceweksandra& girl = s.get<ceweksandra>("Sulis");
    EXPECT_EQ(&*zone1.objsandra, &girl.object());
    EXPECT_EQ(&*zone1.objkunti, &ghost.object());
    EXPECT_EQ(&*s.get<batassandra>("BatasSandra2").kontrolkuntil, &ghost);
    EXPECT_EQ(&*ghost.objbicara, &s.find("TitikBicara"));
    EXPECT_EQ(&*ghost.kontrolcewek, &girl);
    EXPECT_EQ(&*s.get<batassandra>("TitikBicara").kontrolcewek, &girl);
    EXPECT_NE(ghost.object().tag(), "kuntil") << "a revive would remove the house ghost for good";
    // The way to the girl is held shut until the ghost's defeat; she stands behind it.
    const Vec3 house = s.find("RumahTua").transform().position();
    auto depth = [&](const char* name) { return s.find(name).transform().position().z - house.z; };
    EXPECT_LT(depth("BatasSandra1"), depth("PintuRumahTua"));
    EXPECT_LT(depth("PintuRumahTua"), depth("KuntilanakRumah"));
    EXPECT_LT(depth("KuntilanakRumah"), depth("BatasRumah"));
    EXPECT_LT(depth("BatasRumah"), depth("Sulis"));

    // The grave and the ending: "kotak" lies on the girl's walk, and the pocong shows the win.
    scrkuburan& grave = s.get<scrkuburan>("KuburanLaras");
    EXPECT_EQ(&*l.hutan.kontrolkuburan, &grave);
    ASSERT_TRUE(grave.kontrolcewektamat);
    const Vec3 from = s.find("CewekTamat").transform().position();
    const Vec3 to = s.find("TitikTamat").transform().position();
    const Vec3 box = s.find("kotak").transform().position();
    EXPECT_LT(distance(flat(box), flat(from)) + distance(flat(box), flat(to)),
              distance(flat(from), flat(to)) + 0.5f);
    EXPECT_EQ(&*s.get<pocongkejut>("Pocong").objmenang, &s.find("PanelMenang"));

    // The controller's panels, and the templates it makes its ghosts from.
    EXPECT_EQ(&l.hutan.object(), &player);
    for (Ref<SceneObject> panel : {l.hutan.objayat, l.hutan.objtutorial, l.hutan.objkalah})
        EXPECT_FALSE(panel->activeSelf()) << panel->name();
    EXPECT_FALSE(l.hutan.objquran->activeSelf());
}

// Every accepted fragment is a run of words of one of the driver's key phrases (the recogniser
// writes nothing else), each step's heard form passes it, and no other step's does.
TEST(ForestLevel, TheVersesFragmentsAreWhatTheRecogniserWritesForThatStepAlone) {
    const TempFolder dir;
    Level l(dir);
    const VoskSpeechToText& driver = l.s.get<VoskSpeechToText>();
    auto writable = [&](const std::string& fragment) {
        for (const std::string& phrase : driver.KeyPhrases) {
            const std::string padded = " " + phrase + " ";
            if (padded.find(" " + fragment + " ") != std::string::npos) return true;
        }
        return false;
    };
    struct Recitation {
        const char* what;
        std::vector<const std::vector<std::string>*> steps;
        const std::vector<std::string>& heard;
        const std::vector<std::string>& verses;
        const std::vector<std::string>& arabic;
    };
    const kontrolhutan& h = l.hutan;
    const Recitation recitations[] = {
        {"chase", {&h.hasil1, &h.hasil2, &h.hasil3}, kChaseHeard, h.ayat1, h.arab1},
        {"house", {&h.hasil11, &h.hasil22, &h.hasil33, &h.hasil44}, kHouseHeard, h.ayat2, h.arab2},
        {"grave", {&h.hasil111, &h.hasil222, &h.hasil333}, kGraveHeard, h.ayat3, h.arab3},
    };
    for (const Recitation& r : recitations) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(r.verses.size(), r.steps.size());
        ASSERT_EQ(r.arabic.size(), r.steps.size());
        for (size_t k = 0; k < r.steps.size(); ++k) {
            SCOPED_TRACE("step " + std::to_string(k + 1));
            ASSERT_FALSE(r.steps[k]->empty());
            for (const std::string& fragment : *r.steps[k]) {
                EXPECT_FALSE(fragment.empty()) << "an empty fragment passes anything";
                EXPECT_TRUE(writable(fragment)) << fragment;
            }
            for (size_t other = 0; other < r.heard.size(); ++other) {
                bool passes = false;
                for (const std::string& fragment : *r.steps[k])
                    passes |= r.heard[other].find(fragment) != std::string::npos;
                EXPECT_EQ(passes, other == k) << "heard: " << r.heard[other];
            }
        }
    }
}

TEST(ForestLevel, TheStoryPlaysInItsOrderFromTheIntroToTheWinPanel) {
    const TempFolder dir;
    Level l(dir);
    Scenario& s = l.s;
    kontrolhutan& hutan = l.hutan;

    // The intro: the girl in the dark, then the player where she stood.
    EXPECT_FALSE(l.shown("Player"));
    EXPECT_TRUE(l.shown("CewekIntro"));
    ASSERT_TRUE(s.until([&] { return l.shown("Player"); }, 12));
    EXPECT_FALSE(s.tryFind("CewekIntro"));
    EXPECT_TRUE(l.shown("PanelKontrol"));
    s.seconds(8);
    EXPECT_FALSE(s.tryFind("IntroHutan")) << "the intro is over";
    EXPECT_FALSE(s.get<PlayerController>("Player").locked);

    // The old house's door before the inner eye: the hint asks for it.
    const Vec3 doorAt = s.find("PintuRumahTua").transform().position() + Vec3{0.9f, 1.1f, 0};
    const Vec3 south = doorAt + Vec3{0, 0, -10};
    l.standBefore(doorAt, south, 1.4f);
    l.interact();
    EXPECT_TRUE(l.shown("PanelInfo"));
    EXPECT_EQ(l.text("TeksInfo"),
              "Pintu terkunci,kamu harus membuka mata batin, untuk melihat kunci tersebut");
    EXPECT_TRUE(l.shown("Sulis")) << "the porch is the house's boundary";
    EXPECT_TRUE(l.shown("KuntilanakRumah"));

    // The man: the talk, the first conversation, the inner eye, the second, the Quran.
    const Vec3 man = s.find("OrangMuslim").transform().position();
    l.standBefore(man + Vec3{0, 1.6f, 0}, man + Vec3{0, 0, -5}, 1.8f);
    ASSERT_TRUE(l.shown("TombolBicara"));
    click(s, "TombolBicara");
    EXPECT_TRUE(hutan.matabatin);
    EXPECT_TRUE(l.shown("Percakapan1"));
    EXPECT_TRUE(l.shown("KunciHutan"));
    l.advance("Lanjut1", 13);
    ASSERT_TRUE(s.until([&] { return l.shown("TombolMata"); }, 3));
    click(s, "TombolMata");
    ASSERT_TRUE(s.until([&] { return l.shown("Percakapan2"); }, 13));
    l.advance("Lanjut2", 7);
    ASSERT_TRUE(s.until([&] { return l.shown("TombolAlquran"); }, 3));
    click(s, "TombolAlquran");
    s.seconds(0.5f);
    EXPECT_EQ(l.text("TeksMisi"), "Misi : Menyelamatkan sulis di rumah tua");
    EXPECT_FALSE(s.get<PlayerController>("Player").locked);
    EXPECT_TRUE(l.shown("PanelKontrol"));

    // The door now sends her to the railway, where the key lies.
    l.standBefore(doorAt, south, 1.4f);
    l.interact();
    EXPECT_EQ(l.text("TeksInfo"), "Pintu terkunci,cari kunci di lokasi rel kereta api");
    const Vec3 key = s.find("KunciHutan").transform().position();
    l.standBefore(key, key + Vec3{-4, 0, 0}, 0.9f);
    l.interact();
    ASSERT_EQ(s.get<Inventory>("Player").CurrentItemID, 50000);

    // The key unlocks the door, which then opens.
    Door& door = s.get<Door>("PintuRumahTua");
    l.standBefore(doorAt, south, 1.4f);
    l.interact();
    EXPECT_FALSE(door.locked);
    EXPECT_EQ(s.get<Inventory>("Player").CurrentItemID, -1);
    s.seconds(0.5f);
    l.interact();
    EXPECT_NE(door.state, 0);
    s.seconds(1.2f);

    // The front room is the house ghost's: four steps of Al-Ikhlas drive it off.
    const Vec3 ghost = s.find("KuntilanakRumah").transform().position();
    l.standBefore(ghost + Vec3{0, 1.5f, 0}, doorAt, 2.5f);
    EXPECT_EQ(hutan.nomorayat, 2);
    EXPECT_TRUE(l.shown("PanelAyat"));
    EXPECT_EQ(l.text("TeksAyat"), hutan.ayat2[0]);
    for (const std::string& step : kHouseHeard) {
        l.hear(step);
        s.seconds(4.2f);
    }
    EXPECT_FALSE(s.tryFind("KuntilanakRumah"));
    EXPECT_FALSE(s.tryFind("BatasRumah"));
    EXPECT_FALSE(s.tryFind("BatasRumah2"));
    EXPECT_TRUE(s.get<ceweksandra>("Sulis").selamat);

    // Sulis: the third conversation unlocks the grave and names it.
    const Vec3 talk = s.find("TitikBicara").transform().position();
    l.standBefore(talk + Vec3{0, 1.5f, 0}, ghost, 0.3f);
    ASSERT_TRUE(l.shown("TombolBicaraSulis"));
    click(s, "TombolBicaraSulis");
    EXPECT_TRUE(hutan.bacakuburan);
    l.advance("Lanjut3", 12);
    ASSERT_TRUE(l.shown("TombolTutup"));
    click(s, "TombolTutup");
    s.seconds(0.5f);
    EXPECT_EQ(l.text("TeksMisi"), "Misi : Mencari kuburan laras");

    // The grave of LARAS: the prayer, the ending, the pocong and the win panel.
    const Vec3 grave = s.find("KuburanLaras").transform().position();
    l.standBefore(grave + Vec3{0, 0.5f, 0}, grave + Vec3{0, 0, -6}, 1.2f);
    ASSERT_TRUE(l.shown("TombolBaca"));
    click(s, "TombolBaca");
    EXPECT_EQ(hutan.nomorayat, 3);
    EXPECT_TRUE(s.get<PlayerController>("Player").locked);
    for (const std::string& step : kGraveHeard) l.hear(step);
    EXPECT_TRUE(hutan.bacaquransudah);
    ASSERT_TRUE(s.until([&] { return l.shown("SosokPocong"); }, 40));
    EXPECT_FALSE(l.shown("PanelMenang"));
    ASSERT_TRUE(s.until([&] { return l.shown("PanelMenang"); }, 3));
}

// A chasing ghost made by the controller stands on the forest floor, follows her and hurts her
// while it touches her; the first recitation ever is taught by the tutorial, and An-Nas's three
// steps drive the ghost off. A second ghost left to drain her health brings the defeat panel,
// whose button revives her after the rewarded advert.
TEST(ForestLevel, AChasingGhostIsTaughtFoughtWithAnNasAndCanDefeatHer) {
    const TempFolder dir;
    Level l(dir, /*tutorialSeen=*/false);
    Scenario& s = l.s;
    kontrolhutan& hutan = l.hutan;
    ASSERT_TRUE(s.until([&] { return l.shown("Player"); }, 12));
    s.seconds(1);
    hutan.buatkuntikejar();
    s.frame();
    ASSERT_TRUE(hutan.kuntihutan);
    SceneObject& ghost = hutan.kuntihutan->object();
    EXPECT_EQ(ghost.tag(), "kuntil");
    EXPECT_FLOAT_EQ(ghost.transform().position().y, 152);

    // The tutorial stops the world until its button is pressed; then the verse is listened for.
    ASSERT_TRUE(s.until([&] { return l.shown("PanelTutorial"); }, 3));
    EXPECT_EQ(s.world().time().timeScale(), 0);
    click(s, "TombolOk");
    EXPECT_FALSE(l.shown("PanelTutorial"));
    EXPECT_EQ(s.world().time().timeScale(), 1);
    EXPECT_TRUE(s.get<VoskSpeechToText>().isReading());
    EXPECT_EQ(l.text("TeksAyat"), hutan.ayat1[0]);
    EXPECT_EQ(l.text("TeksArab"), hutan.arab1[0]);

    ASSERT_TRUE(s.until([&] { return hutan.kenadamage; }, 8)) << "it reaches her";
    EXPECT_LT(hutan.playerHealth, 100);
    for (const std::string& step : kChaseHeard) {
        l.hear(step);
        s.seconds(4.2f);
    }
    EXPECT_FALSE(hutan.kuntihutan);
    EXPECT_FALSE(l.shown("PanelAyat"));

    // Left alone with a second ghost, she falls; the revive button brings her back.
    s.seconds(3);
    hutan.buatkuntikejar();
    ASSERT_TRUE(s.until([&] { return l.shown("PanelKalahHutan"); }, 20));
    EXPECT_TRUE(s.get<PlayerController>("Player").locked);
    EXPECT_FALSE(l.shown("PanelKontrol"));
    click(s, "TombolHidupLagi");
    s.seconds(0.5f);
    EXPECT_FALSE(l.shown("PanelKalahHutan"));
    EXPECT_FLOAT_EQ(hutan.playerHealth, 100);
    EXPECT_FALSE(hutan.kuntihutan) << "the ghosts are gone";
    EXPECT_TRUE(l.shown("PanelKontrol"));
}

// The practice screen asks for the three phrases the recogniser can write, shows each in Arabic
// with its Latin reading, and takes each phrase's heard form for that phrase alone.
TEST(PracticeScreen, ItsPhrasesAreTheRecognisersAndShowTheirVerse) {
    Scenario s({.scene = "pengujian"});
    const scrpengujian& practice = s.get<scrpengujian>();
    const VoskSpeechToText& driver = s.get<VoskSpeechToText>();
    const std::vector<std::string> heard = {"audzu billahi minasy syaithanir rajim",
                                            "bismillahir rahmanir rahim", "allahu akbar"};
    const std::vector<std::string> latin = {"A'ūdzu billāhi minasy-syaiṭānir-rajīm",
                                            "Bismillāhir-raḥmānir-raḥīm", "Allāhu akbar"};
    const std::vector<std::string> arabic = {"أَعُوذُ بِاللَّهِ مِنَ الشَّيْطَانِ الرَّجِيمِ",
                                             "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", "اللَّهُ أَكْبَرُ"};
    ASSERT_GE(practice.hasiltext.size(), 3u);
    ASSERT_GE(practice.bacaan.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(heard[k]);
        EXPECT_NE(std::find(driver.KeyPhrases.begin(), driver.KeyPhrases.end(), practice.hasiltext[k]),
                  driver.KeyPhrases.end())
            << "the recogniser's grammar cannot write it";
        for (size_t other = 0; other < 3; ++other)
            EXPECT_EQ(heard[other].find(practice.hasiltext[k]) != std::string::npos, other == k);
        EXPECT_NE(practice.bacaan[k].find(arabic[k]), std::string::npos);
        EXPECT_NE(practice.bacaan[k].find(latin[k]), std::string::npos);
    }
}

}  // namespace
}  // namespace samerti::test
