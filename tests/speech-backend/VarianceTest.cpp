// Cepstral variance normalisation by the utterance (cvn-variances) and the check that goes with
// it (min-cepstral-swing): readers in a reverberant room are heard, knocks and claps there are
// no reader, the scaling as a second hearing (hear-again), and the settings refused with their
// reason.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"
#include "tests/speech-backend/Speech.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

constexpr const char* kVariances =
    "cvn-variances 311 496 278 596 554 500 561 684 540 668 447 367 316\ncvn-strength 1\n";

// A bare, reverberant room: a long tail, little noise.
const std::vector<std::string> kHall = {"reverb", "88", "25",       "95", "100",
                                        "25",     "0",  "highpass", "100"};

// Larger still, and the reverberation louder.
const std::vector<std::string> kLargeHall = {"reverb", "95", "20",       "100", "100",
                                             "40",     "0",  "highpass", "100"};

std::size_t count(const std::string& log, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<std::string> texts(const std::shared_ptr<const asr::Model>& model,
                               const Samples& audio) {
    std::vector<std::string> heard;
    const auto recognizer = gameRecognizer(model);
    if (!recognizer) {
        return heard;
    }
    feed(*recognizer, audio, 512,
         [&](const nlohmann::json& result, double) { heard.push_back(result.value("text", "")); });
    return heard;
}

TEST(VarianceNormalisation, ReadersInAHallAreHeardAndItsKnocksAreNoReader) {
    asr::setLogLevel(-1);
    const TempFolder dir;
    std::string error;
    const auto model = asr::Model::load(
        modelWith(dir.root(), std::string(kVariances) + "min-cepstral-swing 75", kSecondHearing),
        error);
    ASSERT_TRUE(model) << error;
    const struct {
        const char* what;
        Samples audio;
        std::string heard;
    } cases[] = {
        {"a reader", synthesise("Qul huwallahu ahad", "id+m1", 160, kHall), "qul huwallahu ahad"},
        {"a quick reader", synthesise("Lam yalid wa lam yulad", "id+f2", 190, kHall),
         "lam yalid wa lam yulad"},
        {"knocks", soxSound("synth 0.04 brownnoise vol 0.8 pad 0.6 0.3 repeat 3 pad 0 1.2", kHall),
         ""},
        {"claps", soxSound("synth 0.02 whitenoise vol 0.9 pad 0.5 0.5 repeat 5 pad 0 1.2", kHall),
         ""},
    };
    for (const auto& c : cases) {
        const auto heard = texts(model, c.audio);
        for (const auto& text : heard) {
            if (c.heard.empty()) {
                EXPECT_TRUE(text.empty() || text == "[unk]") << c.what << ": " << text;
            }
        }
        if (!c.heard.empty()) {
            EXPECT_NE(std::find(heard.begin(), heard.end(), c.heard), heard.end()) << c.what;
        }
    }
}

// With hear-again the scaling is a second hearing: an utterance the first hearing (the
// recogniser without the scaling) accepts, or hears dry, gets its answer; one it rejects in a
// room gets the answer of the recogniser that scales from the start.
TEST(VarianceNormalisation, AnUtteranceIsHeardAgainScaledOnlyWhenTheFirstHearingRejectsIt) {
    asr::setLogLevel(-1);
    const TempFolder dir;
    std::string error;
    const std::string scaling = std::string(kVariances) + "min-cepstral-swing 75\n";
    // (Without the phrase end, so that the larger hall's readers are heard whole, when the
    // tail dies away, by every hearing.)
    std::vector<std::string> without = kSecondHearing;
    without.insert(without.end(), kPhraseEndKeys.begin(), kPhraseEndKeys.end());
    const auto plain = asr::Model::load(modelWith(dir.root() / "plain", "", without), error);
    ASSERT_TRUE(plain) << error;
    const auto scaled = asr::Model::load(modelWith(dir.root() / "scaled", scaling, without), error);
    ASSERT_TRUE(scaled) << error;
    const auto again =
        asr::Model::load(modelWith(dir.root() / "again", scaling + "hear-again 1", without), error);
    ASSERT_TRUE(again) << error;
    const struct {
        const char* what;
        Samples audio;
        bool dry;
    } cases[] = {
        {"a reader, dry", synthesise("Qul huwallahu ahad", "id+m1", 160), true},
        {"a quick reader, dry", synthesise("Lam yalid wa lam yulad", "id+f2", 190), true},
        {"a reader in a hall", synthesise("Qul huwallahu ahad", "id+m1", 160, kHall), false},
        // These two the first hearing rejects.
        {"a reader in a larger hall",
         synthesise("Lam yalid wa lam yulad", "id+m3", 140, kLargeHall), false},
        {"a quick reader in a larger hall",
         synthesise("Lam yalid wa lam yulad", "id+f2", 190, kLargeHall), false},
        {"knocks in a hall",
         soxSound("synth 0.04 brownnoise vol 0.8 pad 0.6 0.3 repeat 3 pad 0 1.2", kHall), false},
    };
    const auto isHeard = [](const std::vector<std::string>& texts) {
        return std::any_of(texts.begin(), texts.end(),
                           [](const std::string& t) { return !t.empty() && t != "[unk]"; });
    };
    int secondHearings = 0;
    for (const auto& c : cases) {
        const auto first = texts(plain, c.audio);
        const auto both = texts(again, c.audio);
        if (c.dry || isHeard(first)) {
            EXPECT_EQ(both, first) << c.what;
        } else {
            EXPECT_EQ(both, texts(scaled, c.audio)) << c.what;
            secondHearings += isHeard(both) ? 1 : 0;
        }
        // Logged for the threshold search, every utterance not heard dry is heard again, and
        // the answers stay what they are without the log.
        asr::setLogLevel(2);
        ::testing::internal::CaptureStderr();
        const auto logged = texts(again, c.audio);
        const std::string log = ::testing::internal::GetCapturedStderr();
        asr::setLogLevel(-1);
        EXPECT_EQ(logged, both) << c.what;
        EXPECT_EQ(count(log, "heard again"), count(log, "utterance: ") - count(log, " dB, dry"))
            << c.what;
    }
    // The larger hall takes the readers' phrase from the first hearing; the second gives it back.
    EXPECT_EQ(secondHearings, 2);
}

// As built, with again-agrees: an utterance whose first best path spells no phrase is not heard
// again, since the second hearing could agree with nothing; one whose path spells a phrase it
// rejects is.
TEST(VarianceNormalisation, TheBuiltModelHearsAgainOnlyWhatCouldAgree) {
    std::string error;
    const auto model = asr::Model::load(modelPath(), error);
    ASSERT_TRUE(model) << error;
    ASSERT_NE(model->decoderSettings().againAgrees, 0);
    Samples audio = synthesise("Halo apakah kamu bisa mendengar saya", "id+m3", 140, kHall);
    append(audio, synthesise("Aduh gelap sekali di sini", "id+f2", 140, kHall));
    append(audio, silence(2.0));
    asr::setLogLevel(1);
    ::testing::internal::CaptureStderr();
    const auto heard = texts(model, audio);
    const std::string log = ::testing::internal::GetCapturedStderr();
    asr::setLogLevel(-1);
    ASSERT_FALSE(heard.empty()) << log;
    for (const auto& text : heard) {
        EXPECT_EQ(text, "[unk]") << log;
    }
    // Each utterance's lines end with its result; its first best path is the first hearing's.
    int spelledNothing = 0;
    int spelledAPhrase = 0;
    std::size_t from = 0;
    for (std::size_t end = log.find("utterance: "); end != std::string::npos;
         from = end + 1, end = log.find("utterance: ", from)) {
        const std::string lines = log.substr(from, end - from);
        const bool again = lines.find("heard again") != std::string::npos;
        if (lines.find("best path: , margin") == lines.find("best path: ")) {
            ++spelledNothing;
            EXPECT_FALSE(again) << lines;
        } else if (lines.find(" dB, dry") == std::string::npos) {
            ++spelledAPhrase;
            EXPECT_TRUE(again) << lines;
        }
    }
    EXPECT_GT(spelledNothing, 0) << log;
    EXPECT_GT(spelledAPhrase, 0) << log;
}

TEST(VarianceSettings, BadValuesAreRefusedWithTheReason) {
    struct Case {
        std::string lines;
        const char* reason;
    };
    const Case cases[] = {
        {"cvn-variances 1 2 3", "lists 3 variances for 13 cepstra"},
        {"cvn-variances 1 2 3 4 5 6 7 8 9 10 11 12 -13", "bad value for cvn-variances"},
        {"cvn-variances 1 2 3 4 5 6 7 8 9 10 11 12 0", "bad value for cvn-variances"},
        {"cvn-variances 1 2 3 4 5 6 7 8 9 10 11 12 many", "bad value for cvn-variances"},
        {"cvn-variances ,", "bad value for cvn-variances"},
        {std::string(kVariances) + "cvn-strength 2", "bad value for cvn-strength"},
        {std::string(kVariances) + "cmn-window-ms 0", "cvn-variances needs cmn-window-ms"},
        {"min-cepstral-swing 75", "min-cepstral-swing needs cvn-variances"},
        {std::string(kVariances) + "min-cepstral-swing -1", "bad value for min-cepstral-swing"},
        {std::string(kVariances) + "cvn-max-fall loud", "bad value for cvn-max-fall"},
        {"hear-again 1", "hear-again needs cvn-variances"},
        {std::string(kVariances) + "again-agrees 1", "again-agrees needs hear-again"},
        {std::string(kVariances) + "hear-again 2", "bad value for hear-again"},
        {std::string(kVariances) + "hear-again 1\nwarp-factors 0.9 1 1.1",
         "and neither warp-factors nor high-voice-pitch"},
        {std::string(kVariances) + "again-min-margin none", "bad value for again-min-margin"},
        {std::string(kVariances) + "again-min-confidence 2", "bad value for again-min-confidence"},
    };
    for (const auto& c : cases) {
        expectRefused(c.lines, c.reason, kSecondHearing);
    }
}

}  // namespace
}  // namespace samerti::test
