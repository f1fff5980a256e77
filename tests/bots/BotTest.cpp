// Bots: the game played from its menus by an input script and a microphone script (the files
// beside this test; the scripts are made from routes by tools/botroute/route.py), exactly as
// `samerti --headless --input BOT.txt --mic BOT.mic` plays them. Each test follows the run through
// its milestones and then checks the log and the stored settings it leaves.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <functional>

#include <gtest/gtest.h>

#include "engine/ads/ScriptedAdBackend.h"
#include "engine/app/Settings.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/UiText.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/forest/kuntilsandra.h"
#include "game/speech/scrpengujian.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// A bot: its scene to start in, its input script from the source tree and its microphone script
// from the build tree (beside the synthesised speech it names). A bot that starts from stored
// settings has them in tests/bots/NAME.settings.json, copied into `data` as the host's data folder
// would hold them.
// `beforeLoad` scripts the adverts (the harness's scripted ones load and complete unless told
// otherwise).
Scenario bot(const std::string& scene, const std::string& name, const fs::path& data = {},
             std::function<void(Scenario&)> beforeLoad = {}) {
    ScenarioOptions options;
    options.scene = scene;
    options.inputFile = "tests/bots/" + name + ".txt";
    options.beforeLoad = std::move(beforeLoad);
    options.mic = (fs::path(SAMERTI_BOT_DIR) / (name + ".mic")).string();
    if (!data.empty()) {
        fs::create_directories(data);
        fs::copy_file(sourcePath("tests/bots/" + name + ".settings.json"), data / "settings.json");
        options.dataFolder = data;
    }
    return Scenario(std::move(options));
}

// Lines of the log that read exactly `text`.
int exactly(const Scenario& s, std::string_view text) {
    const auto log = s.log();
    return int(std::count_if(log.begin(), log.end(),
                             [&](const Scenario::LogLine& l) { return l.text == text; }));
}

std::string activeScene(const Scenario& s) { return s.world().scenes().activeName(); }

// As the headless host without --ads: no advert ever loads, so every advert is skipped at once.
void noAdverts(Scenario& s) {
    const std::vector<ScriptedAdBackend::LoadOutcome> none(
        2000, ScriptedAdBackend::fails("no adverts in this run"));
    for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
        s.ads().scriptLoads(format, none);
}

// The forest's story from the man to the win panel, as both forest bots play it: `defeat` when a
// second chasing ghost drains her health and the rewarded advert revives her. Each milestone
// must come within its time of the one before.
void playTheForest(Scenario& s, bool defeat) {
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "hutan"; }, 6)) << "the forest did not load";
    kontrolhutan& hutan = s.get<kontrolhutan>();
    auto shown = [&](const char* name) { return s.find(name).activeInHierarchy(); };
    auto mission = [&] { return s.get<UiText>("TeksMisi").text; };
    auto heard = [&] { return "heard: " + s.get<UiText>("Terdengar").text; };

    // The man: two conversations around the inner eye, then the Quran.
    ASSERT_TRUE(s.until([&] { return shown("Percakapan1"); }, 30)) << "no talk with the man";
    EXPECT_TRUE(hutan.matabatin);
    ASSERT_TRUE(s.until([&] { return shown("Percakapan2"); }, 40)) << "the inner eye did not open";
    ASSERT_TRUE(s.until([&] { return mission() == "Misi : Menyelamatkan sulis di rumah tua"; }, 15))
        << "the Quran was not taken";

    // The first chasing ghost, read away by three verses while she backs off.
    ASSERT_TRUE(s.until([&] { return bool(hutan.kuntihutan); }, 100)) << "no chasing ghost came";
    const Ref<kuntilhutan> first = hutan.kuntihutan;
    ASSERT_TRUE(s.until([&] { return !first; }, 35)) << "the chasing ghost stayed; " << heard();
    EXPECT_GT(hutan.playerHealth, 50);

    if (defeat) {
        // The next one drains her health; the rewarded advert revives her.
        ASSERT_TRUE(s.until([&] { return shown("PanelKalahHutan"); }, 130)) << "no defeat";
        ASSERT_TRUE(s.until([&] { return !shown("PanelKalahHutan"); }, 5)) << "no revive";
        EXPECT_FLOAT_EQ(hutan.playerHealth, 100);
        EXPECT_FALSE(hutan.objkuntilanak);
    }

    // The old house: the key opens its door, four verses free the girl, her conversation sends
    // Mirna to the grave.
    ASSERT_TRUE(s.until([&] { return bool(hutan.kuntisandra); }, 40)) << "the old house stayed shut";
    ASSERT_TRUE(s.until([&] { return hutan.cewekrumahsudah; }, 45))
        << "the house's kuntilanak stayed; " << heard();
    ASSERT_TRUE(s.until([&] { return mission() == "Misi : Mencari kuburan laras"; }, 30))
        << "no talk with Sulis";

    // The grave's prayer, the ending walk, the pocong and the win panel.
    ASSERT_TRUE(s.until([&] { return hutan.bacaquransudah; }, 30))
        << "the prayer was not finished; " << heard();
    ASSERT_TRUE(s.until([&] { return shown("SosokPocong"); }, 35)) << "no pocong";
    ASSERT_TRUE(s.until([&] { return shown("PanelMenang"); }, 5)) << "no win panel";

    // The main menu asks a finished story for a rating, once.
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "MainMenu"; }, 5));
    ASSERT_TRUE(s.until([&] { return s.find("Rating").activeSelf(); }, 1)) << "no rating prompt";
    ASSERT_TRUE(s.until([&] { return !s.find("Rating").activeSelf(); }, 4)) << "not answered";
}

TEST(Bot, PracticeRoomFromTheMainMenuHearsTheThreePhrasesAndReturns) {
    Scenario s = bot("MainMenu", "pengujian");
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "pengujian"; }, 2));
    scrpengujian& practice = s.get<scrpengujian>();
    for (int phrase = 1; phrase <= 3; ++phrase)
        ASSERT_TRUE(s.until([&] { return practice.nomor == phrase; }, 12))
            << "phrase " << phrase << " not recognised; heard: " << s.get<UiText>("Terdengar").text;
    ASSERT_TRUE(s.until([&] { return s.find("Bisa").activeSelf(); }, 4)) << "no completion panel";
    EXPECT_FALSE(s.find("Gagal").activeSelf());
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "MainMenu"; }, 10));

    EXPECT_EQ(exactly(s, "scene pengujian loaded"), 1);
    EXPECT_EQ(exactly(s, "Recognizer ready"), 1);
    EXPECT_EQ(exactly(s, "bacaayat"), 3) << "one reading per phrase";
    EXPECT_GE(exactly(s, "berhentibacaayat"), 3);
    EXPECT_EQ(exactly(s, "scene MainMenu loaded"), 2);
}

// The forest from the location select to the win panel and back to the main menu, where the
// finished story asks for a rating.
TEST(Bot, ForestFromTheLocationSelectToTheWinPanelAndTheRatingPrompt) {
    const TempFolder dir;
    Scenario s = bot("pilihlokasi", "hutan", dir / "data");
    playTheForest(s, true);
    if (HasFatalFailure()) return;

    EXPECT_EQ(exactly(s, "scene hutan loaded"), 1);
    EXPECT_EQ(exactly(s, "kalah"), 1);
    EXPECT_EQ(exactly(s, "hidup lagi"), 1);
    EXPECT_EQ(exactly(s, "scene MainMenu loaded"), 1);
    const Settings& stored = s.settings();
    EXPECT_EQ(stored.getString("room", ""), "hutan");
    EXPECT_EQ(stored.getString("tamat", ""), "1");
    EXPECT_EQ(stored.getString("sudahrating", ""), "1");
    EXPECT_FLOAT_EQ(stored.getFloat("tutorial", 0), 1.0f);
}

// The whole game on a fresh install, without adverts as the headless host plays it: the start-up
// scene, the house bot (rumah.txt) to the location select, then the forest to the ending.
TEST(Bot, WholeGameFromTheStartUpSceneThroughTheHouseAndTheForestToTheEnding) {
    Scenario s = bot("initialize", "tamat", {}, noAdverts);
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "rumah"; }, 35)) << "the house did not load";
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "pilihlokasi"; }, 50)) << "still in the house";
    EXPECT_EQ(s.settings().getString("rumah", ""), "1");
    s.frame();
    EXPECT_TRUE(s.find("Hutan").activeSelf()) << "the forest is not offered";
    playTheForest(s, false);
    if (HasFatalFailure()) return;

    EXPECT_EQ(exactly(s, "scene rumah loaded"), 1);
    EXPECT_EQ(exactly(s, "foto berhasil"), 1);
    EXPECT_EQ(exactly(s, "Game Over"), 0);
    EXPECT_EQ(exactly(s, "kalah"), 0);
    EXPECT_EQ(exactly(s, "scene hutan loaded"), 1);
    EXPECT_EQ(exactly(s, "scene MainMenu loaded"), 2);
    const Settings& stored = s.settings();
    EXPECT_EQ(stored.getString("rumah", ""), "1");
    EXPECT_EQ(stored.getString("tamat", ""), "1");
    EXPECT_EQ(stored.getString("sudahrating", ""), "1");
}

}  // namespace
}  // namespace samerti::test
