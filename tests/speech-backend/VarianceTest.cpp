// Cepstral variance normalisation by the utterance (cvn-variances) and the check that goes with
// it (min-cepstral-swing): readers in a reverberant room are heard, knocks and claps there are
// no reader, and the settings refused with their reason.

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
const std::vector<std::string> kHall = {"reverb", "88", "25", "95", "100", "25", "0",
                                        "highpass", "100"};

std::vector<std::string> texts(const std::shared_ptr<const asr::Model>& model,
                               const Samples& audio) {
    std::vector<std::string> heard;
    const auto recognizer = gameRecognizer(model);
    if (!recognizer) {
        return heard;
    }
    for (std::size_t at = 0; at < audio.size(); at += 512) {
        const auto count = std::min<std::size_t>(512, audio.size() - at);
        if (recognizer->accept(std::span(audio).subspan(at, count))) {
            heard.push_back(nlohmann::json::parse(recognizer->result()).value("text", ""));
        }
    }
    return heard;
}

TEST(VarianceNormalisation, ReadersInAHallAreHeardAndItsKnocksAreNoReader) {
    asr::setLogLevel(-1);
    const TempFolder dir;
    std::string error;
    const auto model =
        asr::Model::load(modelWith(dir.root(), std::string(kVariances) + "min-cepstral-swing 75"),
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
    };
    for (const auto& c : cases) {
        expectRefused(c.lines, c.reason);
    }
}

}  // namespace
}  // namespace samerti::test
