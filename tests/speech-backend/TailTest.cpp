// A phrase that ends in a large room's tail (phrase-end-ms, phrase-end-db): the recogniser
// completes the utterance once its phrase decoder says a whole phrase that fits clearly has
// been read and the level has stayed low, where the tail would keep it open for seconds.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"
#include "tests/speech-backend/Speech.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Larger than a hall, and the reverberation louder: its tail stays within tail-db of the
// reader's loudest for more than the second after the line.
const std::vector<std::string> kLargeHall = {"reverb", "95", "20",       "100", "100",
                                             "40",     "0",  "highpass", "100"};
// The same, with two more seconds for the tail to ring out in.
const std::vector<std::string> kLongerInTheHall = [] {
    std::vector<std::string> room = {"pad", "0", "2"};
    room.insert(room.end(), kLargeHall.begin(), kLargeHall.end());
    return room;
}();

struct Heard {
    std::vector<std::string> texts;
    std::vector<double> seconds;  // of the stream, when each completed
};

Heard hear(const std::shared_ptr<const asr::Model>& model, const Samples& audio) {
    Heard heard;
    const auto recognizer = gameRecognizer(model);
    if (!recognizer) {
        return heard;
    }
    feed(*recognizer, audio, 160, [&](const nlohmann::json& result, double second) {
        heard.texts.push_back(result.value("text", ""));
        heard.seconds.push_back(second);
    });
    return heard;
}

// The built model, with the phrase end, and a copy without it: the utterance then waits for
// the tail.
struct Models {
    TempFolder dir;
    std::shared_ptr<const asr::Model> with;
    std::shared_ptr<const asr::Model> without;
};

void load(Models& models) {
    asr::setLogLevel(-1);
    std::string error;
    models.with = asr::Model::load(modelPath(), error);
    ASSERT_TRUE(models.with) << error;
    models.without =
        asr::Model::load(modelWith(models.dir.root() / "without", "", kPhraseEndKeys), error);
    ASSERT_TRUE(models.without) << error;
}

TEST(PhraseEnd, AReaderInALargeHallIsHeardWhenTheLineEndsNotWhenTheTailDiesAway) {
    // The room goes on after the line (its tail, then its quiet): without the phrase end the
    // utterance completes only once the tail has sunk tail-db below the reader's loudest.
    Models models;
    load(models);
    struct Case {
        const char* text;
        const char* voice;
        const char* heard;
    };
    const Case cases[] = {
        {"Qul huwallahu ahad", "id+f2", "qul huwallahu ahad"},
        {"Lam yalid wa lam yulad", "id+f2", "lam yalid wa lam yulad"},
        {"Lam yalid wa lam yulad", "ms+m4", "lam yalid wa lam yulad"},
    };
    for (const Case& c : cases) {
        const Samples audio = synthesise(c.text, c.voice, 160, kLongerInTheHall);
        const Heard with = hear(models.with, audio);
        const Heard without = hear(models.without, audio);
        ASSERT_EQ(with.texts.size(), 1u) << c.text << " " << c.voice;
        ASSERT_EQ(without.texts.size(), 1u) << c.text << " " << c.voice;
        EXPECT_EQ(with.texts[0], c.heard);
        EXPECT_EQ(without.texts[0], c.heard);
        EXPECT_LT(with.seconds[0], without.seconds[0] - 0.4) << c.text << " " << c.voice;
    }
}

TEST(PhraseEnd, ADryReaderAndOtherSpeechInTheHallAreHeardAsWithoutIt) {
    // A dry room's quiet ends the utterance before any tail could. Other speech in the large
    // hall pauses, and its best path up to a pause spells a phrase, but not one that fits it
    // clearly: it is not ended there, and waits for the quiet as without the phrase end.
    Models models;
    load(models);
    const Samples cases[] = {
        synthesise("Qul huwallahu ahad"),
        synthesise("Malikin nas", "id+f2"),
        synthesise("Aduh gelap sekali di sini", "id+m3", 160, kLargeHall),
    };
    for (const auto& audio : cases) {
        const Heard with = hear(models.with, audio);
        const Heard without = hear(models.without, audio);
        EXPECT_EQ(with.texts, without.texts);
        EXPECT_EQ(with.seconds, without.seconds);
    }
}

TEST(PhraseEnd, SettingsRefusedWithTheirReason) {
    struct Case {
        const char* lines;
        const char* reason;
    };
    const Case cases[] = {
        {"phrase-end-ms 300\nphrase-end-db 0", "phrase-end-ms needs phrase-end-db"},
        {"phrase-end-ms -1\nphrase-end-db 10", "bad value for phrase-end-ms"},
        {"phrase-end-ms 300\nphrase-end-db loud", "bad value for phrase-end-db"},
    };
    for (const auto& c : cases) {
        expectRefused(c.lines, c.reason, kPhraseEndKeys);
    }
}

}  // namespace
}  // namespace samerti::test
