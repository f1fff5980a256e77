// Speaker normalisation by frequency warping (warp-factors in model.conf): the warp each
// utterance is heard at, readers with a shorter or longer vocal tract than the acoustic model's
// speakers, the resampling warp (warp-type resample), the warp chosen by a reader's pitch
// (high-voice-pitch) and the settings refused with their reason.

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Pitch.h"
#include "speech-backend/src/Recognizer.h"
#include "speech-backend/src/Resampler.h"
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
    feed(*recognizer, audio, 512, [&](const nlohmann::json& result, double) {
        heard.texts.push_back(result.value("text", ""));
        heard.warps.push_back(recognizer->warpFactor());
    });
    return heard;
}

class Warping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        asr::setLogLevel(-1);
        dir_ = new TempFolder();
        std::string error;
        model_ = asr::Model::load(modelWith(dir_->root(), "warp-factors 0.88, 0.94, 1, 1.06, 1.12", kSecondHearing),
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
    const auto unwarped = asr::Model::load(modelWith(dir.root(), "warp-factors 1", kSecondHearing), error);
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

double rms(const Samples& samples) {
    double sum = 0.0;
    for (const auto s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// A tone's frequency from its rising zero crossings, in Hz at 16 kHz.
double frequency(const Samples& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    }
    return crossings * 16000.0 / static_cast<double>(samples.size());
}

Samples resampled(double factor, const Samples& in, std::size_t block) {
    asr::Resampler resampler(factor);
    Samples out;
    for (std::size_t at = 0; at < in.size(); at += block) {
        const auto count = std::min(block, in.size() - at);
        resampler.push(std::span(in).subspan(at, count), out);
    }
    return out;
}

// Every frequency moves by the factor and the level stays; the utterance lasts 1/factor as
// long; read quicker than it came, what would fold over the Nyquist frequency is filtered out.
TEST(Resampler, MovesEveryFrequencyByTheFactorAndKeepsTheLevel) {
    struct Case {
        double factor;
        double hz;
        double expectHz;  // 0: filtered out
    };
    const Case cases[] = {
        {0.8, 1000, 800},   {0.9, 2500, 2250}, {1.0, 440, 440}, {1.12, 1000, 1120},
        {1.25, 3000, 3750}, {0.8, 6500, 5200}, {1.25, 7000, 0},  // 8750 Hz: over 8 kHz
    };
    for (const auto& c : cases) {
        const Samples in = tone(1.0, c.hz, 10000);
        const Samples out = resampled(c.factor, in, 4096);
        EXPECT_NEAR(static_cast<double>(out.size()), in.size() / c.factor,
                    2 * asr::Resampler::kHalfTaps)
            << c.factor << " " << c.hz;
        // The first and last few samples lie where the filter reaches beyond the tone.
        const Samples middle(out.begin() + 64, out.end() - 64);
        if (c.expectHz == 0) {
            EXPECT_LT(rms(middle), 0.1 * rms(in)) << c.factor << " " << c.hz;
        } else {
            EXPECT_NEAR(frequency(middle), c.expectHz, 0.01 * c.expectHz)
                << c.factor << " " << c.hz;
            EXPECT_NEAR(20 * std::log10(rms(middle) / rms(in)), 0.0, 0.5)
                << c.factor << " " << c.hz;
        }
    }
}

// Fed in blocks of any size, or after a reset, the same samples come out.
TEST(Resampler, GivesTheSameSamplesWhateverTheBlocks) {
    const Samples in = synthesise("Malikin nas");
    ASSERT_FALSE(in.empty());
    const Samples whole = resampled(0.8, in, in.size());
    EXPECT_EQ(resampled(0.8, in, 1), whole);
    EXPECT_EQ(resampled(0.8, in, 160), whole);
    asr::Resampler resampler(0.8);
    Samples first;
    resampler.push(tone(0.3, 500, 8000), first);
    resampler.reset();
    Samples again;
    resampler.push(in, again);
    EXPECT_EQ(again, whole);
}

// A voice's harmonics at `hz` (each k-th at 1/k), at a speaking level.
Samples voiced(double seconds, double hz) {
    Samples out(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k * hz < 7000; ++k) {
            v += std::sin(2 * std::numbers::pi * k * hz * static_cast<double>(i) / 16000.0) / k;
        }
        out[i] = static_cast<std::int16_t>(4000 * v);
    }
    return out;
}

// The pitch of a voice and of what has none: harmonics at their fundamental whatever their
// level, noise and silence at 0, and espeak's voices where a man's, a woman's and a child's lie.
TEST(Pitch, IsTheFundamentalOfTheVoicedFrames) {
    struct Case {
        const char* what;
        Samples audio;
        double low;  // the pitch lies within [low, high]
        double high;
    };
    Samples quietThenLoud = voiced(0.5, 300);
    for (auto& s : quietThenLoud) {
        s = static_cast<std::int16_t>(s / 100);  // 40 dB down: not among the loud frames
    }
    append(quietThenLoud, voiced(0.5, 110));
    const Case cases[] = {
        {"110 Hz", voiced(1.0, 110), 109, 111},
        {"220 Hz", voiced(1.0, 220), 218, 222},
        {"340 Hz", voiced(1.0, 340), 336, 344},
        {"a quiet high voice, then a loud low one", quietThenLoud, 109, 111},
        {"noise", hiss(1.0, 8000), 0, 0},
        {"silence", silence(1.0), 0, 0},
        {"too short to measure", voiced(0.04, 200), 0, 0},
        {"id+m1", synthesise("Qul huwallahu ahad", "id+m1"), 80, 140},
        {"id+f2", synthesise("Qul huwallahu ahad", "id+f2"), 170, 260},
        {"id+zac", synthesise("Qul huwallahu ahad", "id+zac"), 300, 450},
    };
    for (const auto& c : cases) {
        const double pitch = asr::medianPitch(c.audio);
        EXPECT_GE(pitch, c.low) << c.what;
        EXPECT_LE(pitch, c.high) << c.what;
    }
}

// A young reader is heard at the resampling warp that brings her formants and pitch back down,
// chosen either way: by the phone loop's fit among warp-factors (her formants and pitch 25 %
// above the voice's own) or by her pitch with high-voice-pitch (a child's voice of espeak's);
// the man after her is heard as he is.
TEST(Resampler, AYoungReaderIsHeardAtTheWarpThatBringsHerDown) {
    struct Case {
        const char* settings;
        Samples young;
    };
    const Case cases[] = {
        {"warp-factors 1, 0.8\nwarp-type resample", scaled("Qul huwallahu ahad", 1.25)},
        {"high-voice-pitch 250\nhigh-voice-warp 0.8",
         synthesise("Qul huwallahu ahad", "id+zac")},
    };
    for (const auto& c : cases) {
        const TempFolder dir;
        std::string error;
        const auto model = asr::Model::load(modelWith(dir.root(), c.settings, kSecondHearing), error);
        ASSERT_TRUE(model) << error;
        Samples audio = c.young;
        append(audio, synthesise("Malikin nas"));
        const Heard heard = hear(model, audio);
        ASSERT_EQ(heard.texts.size(), 2u) << c.settings;
        EXPECT_EQ(heard.texts[0], "qul huwallahu ahad") << c.settings;
        EXPECT_EQ(heard.warps[0], 0.8) << c.settings;
        EXPECT_EQ(heard.texts[1], "malikin nas") << c.settings;
        EXPECT_EQ(heard.warps[1], 1.0) << c.settings;
    }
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
        {"high-voice-pitch 250\nhigh-voice-warp 0.5", "bad value for high-voice-warp"},
        {"high-voice-pitch -1", "bad value for high-voice-pitch"},
        {"cmn-window-ms 0\nhigh-voice-pitch 250", "high-voice-pitch needs cmn-window-ms"},
        {"high-voice-pitch 250\nwarp-factors 1,0.8", "set one"},
    };
    for (const auto& c : cases) {
        expectRefused(c.lines, c.reason, kSecondHearing);
    }
}

}  // namespace
}  // namespace samerti::test
