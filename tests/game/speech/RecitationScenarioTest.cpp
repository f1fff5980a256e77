// A recitation played as the host plays it: the scene tests/scenes/bacaan.json (microphone,
// driver, result text), a microphone script reciting synthesised phrases, and the joined text
// reaching the result component and its UI text; the same run twice gives the same log.

#include <gtest/gtest.h>

#include "engine/ui/UiText.h"
#include "game/speech/VoskResultText.h"
#include "game/speech/VoskSpeechToText.h"
#include "tests/game/speech/SpeechWorld.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

struct Played {
    std::vector<std::string> texts;  // each shown text, in order
    std::vector<std::string> log;    // "[frame] text"
};

Played play(const std::string& micScript, const std::filesystem::path& data) {
    Played played;
    std::filesystem::remove_all(data);  // each run unpacks the model afresh
    ScenarioOptions options;
    options.scene = "tests/scenes/bacaan.json";
    options.mic = micScript;
    options.dataFolder = data;
    Scenario s(options);
    auto& stt = s.get<VoskSpeechToText>("VoskSpeechToText");
    auto& shown = s.get<VoskResultText>("VoskResultText");
    stt.OnTranscriptionResult.subscribe(
        [&](const std::string&) { played.texts.push_back(shown.text()); });
    s.frame();
    stt.bacaayat();  // asked for while start-up is still going on
    s.seconds(11);
    stt.berhentibaca();
    s.seconds(0.5f);
    EXPECT_EQ(s.get<UiText>("Hasil").text, played.texts.empty() ? "" : played.texts.back());
    for (const auto& line : s.log()) {
        // Appended piece by piece: GCC 12 warns falsely about chains of string additions.
        std::string stamped = "[";
        stamped += std::to_string(line.frame);
        stamped += "] ";
        stamped += line.text;
        played.log.push_back(std::move(stamped));
    }
    return played;
}

TEST(RecitationScenario, RecitedPhrasesReachTheResultTextAndTheRunRepeats) {
    const TempFolder dir;
    const auto qul = synthesise(dir, "qul", "qul huwallahu ahad");
    const auto akbar = synthesise(dir, "akbar", "allahu akbar");
    ASSERT_FALSE(qul.empty());
    ASSERT_FALSE(akbar.empty());
    // The reading is asked for in the first frame and starts when start-up ends (about 1 s in);
    // two phrases follow, each heard whole.
    const auto script =
        dir.write("bacaan.txt", "3 " + qul.string() + "\n7.5 " + akbar.string() + "\n");
    const Played first = play(script.string(), dir / "data");
    ASSERT_EQ(first.texts.size(), 2u) << ::testing::PrintToString(first.log);
    EXPECT_EQ(first.texts[0].rfind("qul huwallahu ahad", 0), 0u) << first.texts[0];
    EXPECT_NE(first.texts[1].find("allahu akbar"), std::string::npos) << first.texts[1];
    EXPECT_EQ(first.texts[0].back(), '\n');

    const Played second = play(script.string(), dir / "data");
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(second.texts, first.texts);
}

}  // namespace
}  // namespace samerti::test
