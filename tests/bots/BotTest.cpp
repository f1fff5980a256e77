// Bots: the game played from its menus by an input script and a microphone script (the files
// beside this test), exactly as `samerti --headless --input BOT.input --mic BOT.mic` plays them,
// with the scripted adverts of the harness. Each test follows the run through its milestones and
// then checks the log and the stored settings it leaves.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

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
Scenario bot(const std::string& scene, const std::string& name, const fs::path& data = {}) {
    ScenarioOptions options;
    options.scene = scene;
    options.inputFile = "tests/bots/" + name + ".input";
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
// finished story asks for a rating. Each milestone must come within its time of the one before.
TEST(Bot, ForestFromTheLocationSelectToTheWinPanelAndTheRatingPrompt) {
    const TempFolder dir;
    Scenario s = bot("pilihlokasi", "hutan", dir / "data");
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "hutan"; }, 3)) << "the forest did not load";
    kontrolhutan& hutan = s.get<kontrolhutan>();
    auto shown = [&](const char* name) { return s.find(name).activeInHierarchy(); };
    auto mission = [&] { return s.get<UiText>("TeksMisi").text; };

    // The man: two conversations around the inner eye, then the Quran.
    ASSERT_TRUE(s.until([&] { return shown("Percakapan1"); }, 30)) << "no talk with the man";
    EXPECT_TRUE(hutan.matabatin);
    ASSERT_TRUE(s.until([&] { return shown("Percakapan2"); }, 40)) << "the inner eye did not open";
    ASSERT_TRUE(s.until([&] { return mission() == "Misi : Menyelamatkan sulis di rumah tua"; }, 15))
        << "the Quran was not taken";

    // The first chasing ghost, driven off by three verses while she backs away.
    ASSERT_TRUE(s.until([&] { return bool(hutan.kuntihutan); }, 100)) << "no chasing ghost came";
    const Ref<kuntilhutan> first = hutan.kuntihutan;
    ASSERT_TRUE(s.until([&] { return !first; }, 35))
        << "the chasing ghost stayed; heard: " << s.get<UiText>("Terdengar").text;
    EXPECT_GT(hutan.playerHealth, 50);

    // The second drains her health; the rewarded advert revives her.
    ASSERT_TRUE(s.until([&] { return shown("PanelKalahHutan"); }, 130)) << "no defeat";
    ASSERT_TRUE(s.until([&] { return !shown("PanelKalahHutan"); }, 5)) << "no revive";
    EXPECT_FLOAT_EQ(hutan.playerHealth, 100);
    EXPECT_FALSE(hutan.objkuntilanak);

    // The old house: the key opens its door, four verses free the girl, her conversation sends
    // Mirna to the grave.
    ASSERT_TRUE(s.until([&] { return bool(hutan.kuntisandra); }, 10)) << "the old house stayed shut";
    ASSERT_TRUE(s.until([&] { return hutan.cewekrumahsudah; }, 45))
        << "the house's kuntilanak stayed; heard: " << s.get<UiText>("Terdengar").text;
    ASSERT_TRUE(s.until([&] { return mission() == "Misi : Mencari kuburan laras"; }, 30))
        << "no talk with Sulis";

    // The grave's prayer, the ending walk, the pocong and the win panel.
    ASSERT_TRUE(s.until([&] { return hutan.bacaquransudah; }, 30))
        << "the prayer was not finished; heard: " << s.get<UiText>("Terdengar").text;
    ASSERT_TRUE(s.until([&] { return shown("SosokPocong"); }, 35)) << "no pocong";
    ASSERT_TRUE(s.until([&] { return shown("PanelMenang"); }, 5)) << "no win panel";

    // The main menu asks a finished story for a rating, once.
    ASSERT_TRUE(s.until([&] { return activeScene(s) == "MainMenu"; }, 5));
    ASSERT_TRUE(s.until([&] { return s.find("Rating").activeSelf(); }, 1)) << "no rating prompt";
    ASSERT_TRUE(s.until([&] { return !s.find("Rating").activeSelf(); }, 4)) << "not answered";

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

}  // namespace
}  // namespace samerti::test
