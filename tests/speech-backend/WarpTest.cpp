// Speaker normalisation by frequency warping (warp-factors in model.conf): the warp each
// utterance is heard at, readers with a shorter or longer vocal tract than the acoustic model's
// speakers, and the settings refused with their reason.

#include <string>

#include <gtest/gtest.h>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"
#include "tests/speech-backend/Speech.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// A reader's whole spectrum scaled by `factor` (a shorter vocal tract above 1), at the length it
// was said in: sox's speed, then its tempo back.
Samples scaled(const std::string& text, double factor) {
    return synthesise(text, "id+m1", 160,
                      {"speed", std::to_string(factor), "tempo", std::to_string(1.0 / factor)});
}

struct Heard {
    std::vector<std::string> texts;
    std::vector<double> warps;
};

Heard hear(const std::shared_ptr<const asr::Model>& model, const Samples& audio) {
    const auto recognizer = gameRecognizer(model);
    Heard heard;
    if (!recognizer) {
        return heard;
    }
    for (std::size_t at = 0; at < audio.size(); at += 512) {
        const auto count = std::min<std::size_t>(512, audio.size() - at);
        if (recognizer->accept(std::span(audio).subspan(at, count))) {
            const auto result = nlohmann::json::parse(recognizer->result());
            heard.texts.push_back(result.value("text", ""));
            heard.warps.push_back(recognizer->warpFactor());
        }
    }
    return heard;
}

class Warping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        asr::setLogLevel(-1);
        dir_ = new TempFolder();
        std::string error;
        model_ = asr::Model::load(modelWith(dir_->root(), "warp-factors 0.88, 0.94, 1, 1.06, 1.12"),
                                  error);
        loadError_ = error;
    }
    static void TearDownTestSuite() {
        model_.reset();
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(model_) << loadError_; }

    static TempFolder* dir_;
    static std::shared_ptr<asr::Model> model_;
    static std::string loadError_;
};

TempFolder* Warping::dir_ = nullptr;
std::shared_ptr<asr::Model> Warping::model_;
std::string Warping::loadError_;

// Readers with formants 12 % above and below the voice's own are heard, each utterance at a
// warp of its own that moves its spectrum back towards the voice's, and the same audio is
// always heard at the same warp.
TEST_F(Warping, EachUtteranceIsHeardAtTheWarpThatFitsItsReader) {
    const Samples higher = scaled("Qul huwallahu ahad", 1.12);
    const Samples lower = scaled("Bismillahir rahmanir rahim", 0.88);
    Samples both = higher;
    append(both, lower);
    const Heard heard = hear(model_, both);
    ASSERT_EQ(heard.texts.size(), 2u);
    EXPECT_EQ(heard.texts[0], "qul huwallahu ahad");
    EXPECT_EQ(heard.texts[1], "bismillahir rahmanir rahim");
    // piecewise_linear scales the axis by the factor: below 1 moves a spectrum down.
    EXPECT_LT(heard.warps[0], heard.warps[1]);
    EXPECT_LT(heard.warps[0], 1.0);
    EXPECT_GT(heard.warps[1], 1.0);

    const Heard again = hear(model_, both);
    EXPECT_EQ(again.texts, heard.texts);
    EXPECT_EQ(again.warps, heard.warps);
    // Heard alone, the second utterance is heard as it was after the first.
    const Heard alone = hear(model_, lower);
    ASSERT_EQ(alone.warps.size(), 1u);
    EXPECT_EQ(alone.warps[0], heard.warps[1]);
    EXPECT_EQ(alone.texts[0], heard.texts[1]);
}

// With the single factor 1 the warped front end hears nearly what the decoders' own front ends
// hear (they give an utterance three frames more at its start): recitations and other speech
// are heard as without warping.
TEST_F(Warping, NoWarpHearsAsTheDecodersOwnFrontEnd) {
    const TempFolder dir;
    std::string error;
    const auto unwarped = asr::Model::load(modelWith(dir.root(), "warp-factors 1"), error);
    ASSERT_TRUE(unwarped) << error;
    const auto plain = asr::Model::load(modelPath(), error);
    ASSERT_TRUE(plain) << error;
    Samples audio = synthesise("Malikin nas");
    append(audio, synthesise("Selamat pagi, apa kabar?", "id+f2"));
    append(audio,
           synthesise("Lam yalid wa lam yulad", "id+m4", 190, {"reverb", "40", "highpass", "200"}));
    const Heard a = hear(unwarped, audio);
    const Heard b = hear(plain, audio);
    ASSERT_EQ(a.texts.size(), 3u);
    EXPECT_EQ(a.texts, b.texts);
    EXPECT_EQ(a.texts[0], "malikin nas");
    EXPECT_EQ(a.texts[2], "lam yalid wa lam yulad");
}

TEST(WarpSettings, BadValuesAreRefusedWithTheReason) {
    struct Case {
        const char* lines;
        const char* reason;
    };
    const Case cases[] = {
        {"warp-factors 0.9,1.0,abc", "bad value for warp-factors"},
        {"warp-factors 0.5,1", "bad value for warp-factors"},    // no vocal tract is that long
        {"warp-factors 1.1 1.1", "bad value for warp-factors"},  // twice
        {"warp-factors ,", "bad value for warp-factors"},        // none
        {"warp-type bilinear", "bad value for warp-type"},
        {"cmn-window-ms 0\nwarp-factors 0.9,1,1.1", "warp-factors needs cmn-window-ms"},
    };
    for (const auto& c : cases) {
        const TempFolder dir;
        const std::string error = refusal(dir.root(), c.lines);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.lines << ": " << error;
    }
}

}  // namespace
}  // namespace samerti::test
