// Pure tones are no reader: ToneMeter's measures of how much of a sound lies in one narrow peak,
// and the recogniser refusing tones (max-peak-share, max-steady-peak-share and
// max-high-peak-share in model.conf) while it still hears a phrase said right after one. And its
// fall, which tells a reader heard dry from one in a room (dry-fall and the dry thresholds).

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/Recognizer.h"
#include "speech-backend/src/ToneMeter.h"
#include "tests/speech-backend/Speech.h"
#include "tests/support/TempFolder.h"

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

// What a kitchen adds: a fan's rumble (noise low-passed) and mains hum at 50 Hz and its
// harmonics, 11 dB below `ring()`.
Samples kitchen(double seconds) {
    Samples samples = hiss(seconds, 600);
    double rumble = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        rumble = 0.97 * rumble + samples[i];
        const double t = static_cast<double>(i) / 16000.0;
        const double hum = 300.0 * (std::sin(2.0 * std::numbers::pi * 50.0 * t) +
                                    std::sin(2.0 * std::numbers::pi * 100.0 * t) +
                                    0.5 * std::sin(2.0 * std::numbers::pi * 150.0 * t));
        samples[i] = static_cast<std::int16_t>(std::clamp(rumble + hum, -32768.0, 32767.0));
    }
    return samples;
}

// A tiled bathroom into a microphone that clips: its reverberation, then its gain.
const std::vector<std::string> kBathroom = {"reverb", "70",   "10",       "45",   "100",
                                            "2",      "0",    "highpass", "200",  "equalizer",
                                            "1800",   "1.5q", "8",        "gain", "5"};
const std::vector<std::string> kHall = {"reverb", "75",       "35", "85",      "100", "15",
                                        "-2",     "highpass", "90", "lowpass", "7500"};
const std::vector<std::string> kTelephone = {"sinc", "300-3400", "gain", "4"};

struct Shares {
    double peak;
    double steady;
    double high;
};

Shares shares(const Samples& audio) {
    asr::ToneMeter meter;
    meter.start();
    meter.push(audio);
    return {meter.peakShare(), meter.steadyPeakShare(), meter.highPeakShare()};
}

// Each measure's range for each sound. The first is the median check's: it takes steady and
// gliding tones but misses a sweep that a clipping bathroom smears and trails, and a ring whose
// gaps hold a kitchen's noise; the steady and the high shares take those, and these voices,
// however tone-like their vowels, stay well below all three.
TEST(ToneMeter, TonesPutTheirEnergyInOnePeakAndVoicesDoNot) {
    struct Range {
        double atLeast;
        double atMost;
    };
    constexpr Range kAny{0.0, 1.0};
    constexpr Range kNone{0.0, 0.0};
    Samples ringInKitchen = ringing();
    ringInKitchen =
        mixed(ringInKitchen, kitchen(static_cast<double>(ringInKitchen.size()) / 16000));
    const struct {
        const char* name;
        Samples audio;
        Range peak;
        Range steady;
        Range high;
    } cases[] = {
        {"a steady 440 Hz tone", tone(1.5, 440, 8000), {0.97, 1.0}, {0.97, 1.0}, kNone},
        {"a 2500 Hz tone", tone(1.5, 2500, 8000), {0.97, 1.0}, {0.97, 1.0}, {0.97, 1.0}},
        {"a sweep", sweep(1.5, 300, 900, 8000), {0.95, 1.0}, {0.95, 1.0}, kNone},
        {"a ring", ringing(), {0.95, 1.0}, kAny, {0.95, 1.0}},
        {"a tone in noise",
         mixed(tone(1.0, 1000, 8000), hiss(1.0, 2048)),
         {0.9, 1.0},
         kAny,
         {0.9, 1.0}},
        {"a quick sweep through a clipping bathroom",
         soxSound("synth 1.5 sine 200-2000 vol 0.3 pad 0.6 1.2 gain 6", kBathroom),
         {0.0, 0.95},
         {0.88, 1.0},
         kNone},
        {"a ring over a kitchen's fan and hum", ringInKitchen, {0.0, 0.9}, kAny, {0.95, 1.0}},
        {"a clipped tone",
         soxSound("synth 1.5 sine 440 vol 0.3 pad 0.6 1.2 gain 12"),
         {0.95, 1.0},
         {0.95, 1.0},
         kNone},
        // Several tones at once are not one peak: a chord is left to the margins.
        {"a chord",
         mixed(mixed(tone(1.5, 262, 5000), tone(1.5, 330, 5000)), tone(1.5, 392, 5000)),
         {0.0, 0.9},
         {0.0, 0.9},
         kNone},
        {"noise", hiss(1.0, 2048), {0.0, 0.2}, {0.0, 0.2}, {0.0, 0.2}},
        {"a low voice",
         synthesise("Bismillahir rahmanir rahim", "id+m1"),
         {0.0, 0.8},
         {0.0, 0.7},
         {0.0, 0.3}},
        {"a high voice",
         synthesise("Qul huwallahu ahad", "id+f2"),
         {0.0, 0.8},
         {0.0, 0.7},
         {0.0, 0.3}},
        {"a quick voice",
         synthesise("Allahu akbar", "id+m4", 210),
         {0.0, 0.8},
         {0.0, 0.7},
         {0.0, 0.3}},
        {"a slow voice in a hall",
         synthesise("Qul huwallahu ahad", "id+m1", 95, kHall),
         {0.0, 0.8},
         {0.0, 0.7},
         {0.0, 0.3}},
        // Voices whose fundamental or second harmonic holds nearly all of some vowels' energy:
        // the most tone-like readers we know, in the rooms that make them most so.
        {"a voice its fundamental carries",
         synthesise("Qul huwallahu ahad", "id+anika"),
         {0.0, 0.85},
         {0.0, 0.7},
         {0.0, 0.3}},
        {"that voice in a hall",
         synthesise("Qul huwallahu ahad", "id+anika", 160, kHall),
         {0.0, 0.92},
         {0.0, 0.8},
         {0.0, 0.3}},
        {"that voice in a clipping bathroom",
         synthesise("Qul huwallahu ahad", "id+anika", 160, kBathroom),
         {0.0, 0.92},
         {0.0, 0.8},
         {0.0, 0.3}},
        {"a voice through a telephone",
         synthesise("Bismillahir rahmanir rahim", "id+steph", 160, kTelephone),
         {0.0, 0.85},
         {0.0, 0.75},
         {0.0, 0.3}},
        {"a voice whose peaks lie high, through a telephone",
         synthesise("Bismillahir rahmanir rahim", "id+zac", 160, kTelephone),
         {0.0, 0.85},
         {0.0, 0.75},
         {0.0, 0.7}},
        {"silence", silence(1.0), kNone, kNone, kNone},
        {"less than a window", tone(0.02, 440, 8000), kNone, kNone, kNone},
    };
    for (const auto& c : cases) {
        const Shares got = shares(c.audio);
        const std::pair<double, Range> checks[] = {
            {got.peak, c.peak}, {got.steady, c.steady}, {got.high, c.high}};
        const char* const names[] = {"peak share", "steady share", "high share"};
        for (std::size_t m = 0; m < 3; ++m) {
            EXPECT_GE(checks[m].first, checks[m].second.atLeast) << c.name << ": " << names[m];
            EXPECT_LE(checks[m].first, checks[m].second.atMost) << c.name << ": " << names[m];
        }
    }
}

TEST(ToneMeter, StartForgetsTheLastUtterance) {
    asr::ToneMeter meter;
    meter.start();
    meter.push(tone(1.0, 440, 8000));
    meter.start();
    const Samples voice = synthesise("Qul huwallahu ahad", "id+m1");
    meter.push(voice);
    const Shares alone = shares(voice);
    EXPECT_DOUBLE_EQ(meter.peakShare(), alone.peak);
    EXPECT_DOUBLE_EQ(meter.steadyPeakShare(), alone.steady);
    EXPECT_DOUBLE_EQ(meter.highPeakShare(), alone.high);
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
    feed(*recognizer, audio, 512, [&](const nlohmann::json& result, double) {
        heard.texts.push_back(result.value("text", ""));
    });
    heard.log = ::testing::internal::GetCapturedStderr();
    asr::setLogLevel(-1);
    return heard;
}

std::size_t count(const std::string& log, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The built model refuses tones (its model.conf sets max-peak-share and max-steady-peak-share)
// and hears the phrase said after them; the tones are refused as tones, whatever the margins made
// of them, and the sweep through the bathroom by the steady share. With max-high-peak-share set,
// a ring over a kitchen's noise is refused too, by the high share.
TEST(ToneRejection, TonesAreHeardAsNothingAndTheReaderAfterThemIsHeard) {
    asr::setLogLevel(-1);
    const TempFolder dir;
    std::string error;
    const auto model = asr::Model::load(modelWith(dir.root(), "max-high-peak-share 0.85"), error);
    ASSERT_TRUE(model) << error;
    ASSERT_GT(model->decoderSettings().maxPeakShare, 0.0);
    ASSERT_GT(model->decoderSettings().maxSteadyPeakShare, 0.0);
    Samples audio = silence(0.5);
    append(audio, ringing());
    append(audio, silence(1.0));
    append(audio, sweep(1.5, 200, 2000, 8000));
    append(audio, silence(1.0));
    append(audio, tone(1.5, 440, 8000));
    append(audio, silence(1.0));
    append(audio, soxSound("synth 1.5 sine 200-2000 vol 0.3 pad 0.6 1.2 gain 6", kBathroom));
    append(audio, silence(1.0));
    const Samples ring = ringing();
    append(audio, mixed(ring, kitchen(static_cast<double>(ring.size()) / 16000)));
    append(audio, silence(1.0));
    append(audio, synthesise("Qul huwallahu ahad", "id+m1"));
    const Heard heard = hear(model, audio);
    ASSERT_GE(heard.texts.size(), 2u) << heard.log;
    EXPECT_EQ(heard.texts.back(), "qul huwallahu ahad") << heard.log;
    for (std::size_t i = 0; i + 1 < heard.texts.size(); ++i) {
        EXPECT_TRUE(heard.texts[i].empty() || heard.texts[i] == "[unk]") << heard.texts[i];
    }
    EXPECT_GE(count(heard.log, "a tone, not speech"), 5u) << heard.log;
    EXPECT_EQ(count(heard.log, "three quarters of its loud frames"), 1u) << heard.log;
    EXPECT_EQ(count(heard.log, "in one peak above 1 kHz"), 1u) << heard.log;
}

TEST(ToneSettings, BadValuesAreRefusedWithTheReason) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"max-steady-peak-share 1.5",
         "bad value for max-steady-peak-share"},  // a share is at most 1
        {"max-steady-peak-share -0.1", "bad value for max-steady-peak-share"},
        {"max-high-peak-share high", "bad value for max-high-peak-share"},
        {"max-high-peak-share", "bad value for max-high-peak-share"},  // no value
    };
    for (const auto& c : cases) {
        expectRefused(c.line, c.reason);
    }
}

// The fall: a reader heard dry drops to quiet at every word's end, in a room the reverberation
// trails each word and loud noise leaves nowhere to fall.
TEST(ToneMeter, TheLevelFallsFarOnlyForADryReader) {
    const auto fall = [](const Samples& audio) {
        asr::ToneMeter meter;
        meter.start();
        meter.push(audio);
        return meter.sharpestFall();
    };
    const struct {
        const char* name;
        Samples audio;
        double atLeast;
        double atMost;
    } cases[] = {
        {"a dry reader", synthesise("Bismillahir rahmanir rahim", "id+m1"), 22, 200},
        {"a quick high reader, dry", synthesise("Qul huwallahu ahad", "id+f2", 210), 22, 200},
        {"a dry reader over faint noise",
         mixed(synthesise("Qul huwallahu ahad", "id+m1"), hiss(3.5, 60)), 22, 200},
        {"that reader in a hall", synthesise("Qul huwallahu ahad", "id+m1", 160, kHall), 0, 17},
        {"in a clipping bathroom", synthesise("Qul huwallahu ahad", "id+m1", 160, kBathroom), 0,
         17},
        {"over loud noise", mixed(synthesise("Qul huwallahu ahad", "id+m1"), hiss(3.5, 3000)), 0,
         10},
        {"steady noise", hiss(2.0, 2048), 0, 5},
        {"silence", silence(1.0), 0, 0},
        {"less than four frames", tone(0.05, 440, 8000), 0, 0},
    };
    for (const auto& c : cases) {
        const double got = fall(c.audio);
        EXPECT_GE(got, c.atLeast) << c.name;
        EXPECT_LE(got, c.atMost) << c.name;
    }
}

// With dry-fall set, a dry reader is judged by the dry thresholds and a reader in a room by the
// others: thresholds no phrase can meet on one side refuse that side's reader alone.
TEST(DryThresholds, ADryReaderAndAReaderInARoomAreJudgedApart) {
    asr::setLogLevel(-1);
    const Samples dry = synthesise("Qul huwallahu ahad", "id+m1");
    const Samples hall = synthesise("Qul huwallahu ahad", "id+m1", 160, kHall);
    const struct {
        const char* extra;
        const char* dryHeard;
        const char* hallHeard;
    } cases[] = {
        {"", "qul huwallahu ahad", "qul huwallahu ahad"},
        // (A dry threshold left out would be the room's.)
        {"dry-fall 20\nmin-margin 100\ndry-min-margin -0.0016", "qul huwallahu ahad", "[unk]"},
        {"dry-fall 20\ndry-min-margin 100", "[unk]", "qul huwallahu ahad"},
        // Past any fall: every reader is judged by the room's thresholds.
        {"dry-fall 200\ndry-min-margin 100", "qul huwallahu ahad", "qul huwallahu ahad"},
    };
    for (const auto& c : cases) {
        const TempFolder dir;
        std::string error;
        const auto model = asr::Model::load(modelWith(dir.root(), c.extra, kSecondHearing), error);
        ASSERT_TRUE(model) << error;
        const Heard fromDry = hear(model, dry);
        const Heard fromHall = hear(model, hall);
        ASSERT_EQ(fromDry.texts.size(), 1u) << c.extra << fromDry.log;
        ASSERT_EQ(fromHall.texts.size(), 1u) << c.extra << fromHall.log;
        EXPECT_EQ(fromDry.texts[0], c.dryHeard) << c.extra << fromDry.log;
        EXPECT_EQ(fromHall.texts[0], c.hallHeard) << c.extra << fromHall.log;
    }
}

// A dry threshold left out is the room's; one given is kept; a fall is in dB, not below 0.
TEST(DryThresholds, SettingsLeftOutAreTheRoomsAndBadValuesAreRefused) {
    const TempFolder dir;
    std::string error;
    const auto model = asr::Model::load(
        modelWith(dir.root(), "dry-fall 30\nmin-margin -0.003\ndry-min-confidence 0.25",
                  {"dry-min-margin", "dry-margin-clarity", "dry-min-word-margin",
                   "dry-min-confidence", "dry-clear-margin"}),
        error);
    ASSERT_TRUE(model) << error;
    const asr::DecoderSettings& settings = model->decoderSettings();
    EXPECT_DOUBLE_EQ(settings.dryFall, 30.0);
    EXPECT_DOUBLE_EQ(settings.dryThresholds.minMargin, -0.003);
    EXPECT_DOUBLE_EQ(settings.dryThresholds.minConfidence, 0.25);
    EXPECT_DOUBLE_EQ(settings.dryThresholds.marginClarity, settings.thresholds.marginClarity);
    EXPECT_DOUBLE_EQ(settings.dryThresholds.minWordMargin, settings.thresholds.minWordMargin);
    EXPECT_DOUBLE_EQ(settings.dryThresholds.clearMargin, settings.thresholds.clearMargin);
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"dry-fall -1", "bad value for dry-fall"},
        {"dry-fall loud", "bad value for dry-fall"},
        {"dry-min-confidence 2", "bad value for dry-min-confidence"},
        {"dry-margin", "unknown setting \"dry-margin\""},
    };
    for (const auto& c : cases) {
        expectRefused(c.line, c.reason);
    }
}

}  // namespace
}  // namespace samerti::test
