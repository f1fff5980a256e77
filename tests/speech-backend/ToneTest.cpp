// Pure tones are no reader: ToneMeter's measure of how much of a sound lies in one narrow peak,
// and the recogniser refusing tones (max-peak-share in model.conf) while it still hears a
// phrase said right after one.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"
#include "speech-backend/src/ToneMeter.h"
#include "tests/speech-backend/Speech.h"

namespace samerti::test {
namespace {

// A sine gliding from `from` to `to` Hz.
Samples sweep(double seconds, double from, double to, double amplitude) {
    Samples samples(static_cast<std::size_t>(seconds * 16000));
    double phase = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double hz = from + (to - from) * static_cast<double>(i) / samples.size();
        phase += 2.0 * std::numbers::pi * hz / 16000.0;
        samples[i] = static_cast<std::int16_t>(amplitude * std::sin(phase));
    }
    return samples;
}

// A phone's ring: a 1200 Hz tone trembling at 20 Hz, 0.4 s on and 0.3 s off, three times.
Samples ringing() {
    Samples samples;
    for (int ring = 0; ring < 3; ++ring) {
        Samples on = tone(0.4, 1200, 12000);
        for (std::size_t i = 0; i < on.size(); ++i) {
            const double tremble = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 20.0 *
                                                        static_cast<double>(i) / 16000.0);
            on[i] = static_cast<std::int16_t>(tremble * on[i]);
        }
        append(samples, on);
        append(samples, silence(0.3));
    }
    return samples;
}

Samples mixed(const Samples& a, const Samples& b) {
    Samples out(std::max(a.size(), b.size()), 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int sum = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        out[i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
    return out;
}

double peakShare(const Samples& audio) {
    asr::ToneMeter meter;
    meter.start();
    meter.push(audio);
    return meter.peakShare();
}

TEST(ToneMeter, TonesPutTheirEnergyInOnePeakAndVoicesDoNot) {
    Samples noise(16000);
    std::uint32_t state = 7;
    for (auto& s : noise) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<int>(state >> 20) - 2048);
    }
    const struct {
        const char* name;
        Samples audio;
        double atLeast;
        double atMost;
    } cases[] = {
        {"a steady 440 Hz tone", tone(1.5, 440, 8000), 0.97, 1.0},
        {"a 2500 Hz tone", tone(1.5, 2500, 8000), 0.97, 1.0},
        {"a sweep", sweep(1.5, 300, 900, 8000), 0.95, 1.0},
        {"a ring", ringing(), 0.95, 1.0},
        {"a tone in noise", mixed(tone(1.0, 1000, 8000), noise), 0.9, 1.0},
        // Several tones at once are not one peak: a chord is left to the margins.
        {"a chord", mixed(mixed(tone(1.5, 262, 5000), tone(1.5, 330, 5000)), tone(1.5, 392, 5000)),
         0.0, 0.9},
        {"noise", noise, 0.0, 0.2},
        {"a low voice", synthesise("Bismillahir rahmanir rahim", "id+m1"), 0.0, 0.8},
        {"a high voice", synthesise("Qul huwallahu ahad", "id+f2"), 0.0, 0.8},
        {"a quick voice", synthesise("Allahu akbar", "id+m4", 210), 0.0, 0.8},
        {"silence", silence(1.0), 0.0, 0.0},
        {"less than a window", tone(0.02, 440, 8000), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const double share = peakShare(c.audio);
        EXPECT_GE(share, c.atLeast) << c.name;
        EXPECT_LE(share, c.atMost) << c.name;
    }
}

TEST(ToneMeter, StartForgetsTheLastUtterance) {
    asr::ToneMeter meter;
    meter.start();
    meter.push(tone(1.0, 440, 8000));
    meter.start();
    const Samples voice = synthesise("Qul huwallahu ahad", "id+m1");
    meter.push(voice);
    EXPECT_DOUBLE_EQ(meter.peakShare(), peakShare(voice));
}

struct Heard {
    std::vector<std::string> texts;
    std::string log;
};

Heard hear(const std::shared_ptr<const asr::Model>& model, const Samples& audio) {
    const auto recognizer = gameRecognizer(model);
    Heard heard;
    if (!recognizer) {
        return heard;
    }
    asr::setLogLevel(1);
    ::testing::internal::CaptureStderr();
    for (std::size_t at = 0; at < audio.size(); at += 512) {
        const auto count = std::min<std::size_t>(512, audio.size() - at);
        if (recognizer->accept(std::span(audio).subspan(at, count))) {
            heard.texts.push_back(nlohmann::json::parse(recognizer->result()).value("text", ""));
        }
    }
    heard.log = ::testing::internal::GetCapturedStderr();
    asr::setLogLevel(-1);
    return heard;
}

// The built model refuses tones (its model.conf sets max-peak-share) and hears the phrase said
// after them; the tones are refused as tones, whatever the margins made of them.
TEST(ToneRejection, TonesAreHeardAsNothingAndTheReaderAfterThemIsHeard) {
    asr::setLogLevel(-1);
    std::string error;
    const auto model = asr::Model::load(modelPath(), error);
    ASSERT_TRUE(model) << error;
    ASSERT_GT(model->decoderSettings().maxPeakShare, 0.0);
    Samples audio = silence(0.5);
    append(audio, ringing());
    append(audio, silence(1.0));
    append(audio, sweep(1.5, 200, 2000, 8000));
    append(audio, silence(1.0));
    append(audio, tone(1.5, 440, 8000));
    append(audio, silence(1.0));
    append(audio, synthesise("Qul huwallahu ahad", "id+m1"));
    const Heard heard = hear(model, audio);
    ASSERT_GE(heard.texts.size(), 2u) << heard.log;
    EXPECT_EQ(heard.texts.back(), "qul huwallahu ahad") << heard.log;
    for (std::size_t i = 0; i + 1 < heard.texts.size(); ++i) {
        EXPECT_TRUE(heard.texts[i].empty() || heard.texts[i] == "[unk]") << heard.texts[i];
    }
    std::size_t tones = 0;
    for (std::size_t at = heard.log.find("a tone, not speech"); at != std::string::npos;
         at = heard.log.find("a tone, not speech", at + 1)) {
        ++tones;
    }
    EXPECT_GE(tones, 3u) << heard.log;
}

}  // namespace
}  // namespace samerti::test
