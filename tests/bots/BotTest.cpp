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

#include "engine/scene/SceneObject.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/UiText.h"
#include "game/speech/scrpengujian.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// A bot: its scene to start in, its input script from the source tree and its microphone script
// from the build tree (beside the synthesised speech it names).
Scenario bot(const std::string& scene, const std::string& name) {
    ScenarioOptions options;
    options.scene = scene;
    options.inputFile = "tests/bots/" + name + ".input";
    options.mic = (fs::path(SAMERTI_BOT_DIR) / (name + ".mic")).string();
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

}  // namespace
}  // namespace samerti::test
