#include "speech-backend/src/EndPointer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/speech-backend/Speech.h"

namespace samerti::asr {
namespace {

using test::append;
using test::hiss;
using test::Samples;
using test::silence;
using test::tone;

struct Seen {
    std::vector<std::pair<EndPointer::Event, int>> events;  // event and the block it came at
};

Seen run(EndPointer& endPointer, const Samples& audio) {
    Seen seen;
    for (std::size_t at = 0, block = 0; at + EndPointer::kBlockSamples <= audio.size();
         at += EndPointer::kBlockSamples, ++block) {
        const auto event = endPointer.push(
            std::span<const std::int16_t>(audio).subspan(at, EndPointer::kBlockSamples));
        if (event != EndPointer::Event::None) {
            seen.events.emplace_back(event, static_cast<int>(block));
        }
    }
    return seen;
}

TEST(EndPointer, ToneAfterSilenceStartsAndCompletesAfterTheHangover) {
    EndPointer endPointer;
    Samples audio = silence(1.0);
    append(audio, tone(1.0, 300.0, 3000.0));
    append(audio, silence(1.5));
    const Seen seen = run(endPointer, audio);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[0].first, EndPointer::Event::Started);
    EXPECT_GE(seen.events[0].second, 100 + endPointer.settings().onsetBlocks - 1);
    EXPECT_LE(seen.events[0].second, 100 + endPointer.settings().onsetWindow);
    EXPECT_EQ(seen.events[1].first, EndPointer::Event::Completed);
    // The tone ends at block 200; completion follows the hangover, not later.
    EXPECT_NEAR(seen.events[1].second, 200 + endPointer.settings().hangoverMs / 10, 2);
}

TEST(EndPointer, LongSilenceAndSteadyNoiseCompleteNothing) {
    EndPointer quiet;
    EXPECT_TRUE(run(quiet, silence(20.0)).events.empty());
    EndPointer noisy;
    EXPECT_TRUE(run(noisy, hiss(20.0, 2000)).events.empty());
}

TEST(EndPointer, ToneOverSteadyNoiseIsStillHeard) {
    EndPointer endPointer;
    Samples audio = hiss(3.5, 300);
    const Samples loud = tone(1.0, 500.0, 4000.0);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        audio[16000 + i] = static_cast<std::int16_t>(audio[16000 + i] + loud[i]);
    }
    const Seen seen = run(endPointer, audio);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].first, EndPointer::Event::Completed);
}

TEST(EndPointer, ClickTooShortForSpeechIsDropped) {
    EndPointer endPointer;
    Samples audio = silence(1.0);
    append(audio, tone(0.12, 1000.0, 8000.0));
    append(audio, silence(1.0));
    const Seen seen = run(endPointer, audio);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].first, EndPointer::Event::Dropped);
}

TEST(EndPointer, PauseShorterThanTheHangoverKeepsOneUtterance) {
    EndPointer endPointer;
    Samples audio = silence(0.5);
    append(audio, tone(0.6, 300.0, 3000.0));
    append(audio, silence(0.25));
    append(audio, tone(0.6, 300.0, 3000.0));
    append(audio, silence(1.0));
    const Seen seen = run(endPointer, audio);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].first, EndPointer::Event::Completed);
}

TEST(EndPointer, RumbleBelowTheVoiceIsNotSpeech) {
    // Without the high-pass filter this 40 Hz hum would stand 20 dB above the hiss.
    EndPointer endPointer;
    Samples audio = hiss(3.0, 300);
    const Samples hum = tone(1.0, 40.0, 3000.0);
    for (std::size_t i = 0; i < hum.size(); ++i) {
        audio[16000 + i] = static_cast<std::int16_t>(audio[16000 + i] + hum[i]);
    }
    EXPECT_TRUE(run(endPointer, audio).events.empty());
}

// A room's tail: the tone goes on under an exponential decay of `decayDbPerSecond`.
Samples reverberantTone(double seconds, double decayDbPerSecond, double tailSeconds) {
    Samples audio = tone(seconds, 300.0, 6000.0);
    const Samples tail = tone(tailSeconds, 300.0, 6000.0);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        const double gain = std::pow(10.0, -decayDbPerSecond * t / 20.0);
        audio.push_back(static_cast<std::int16_t>(tail[i] * gain));
    }
    return audio;
}

TEST(EndPointer, ReverberantTailEndsTheUtteranceOnceFarBelowItsLoudest) {
    // A 60 dB decay over a second and a half, as in a bare hall: without tail-db the quiet only
    // begins when the tail sinks below the audible level, 0.9 s after the reader stopped; with
    // it, once the tail is 25 dB below the speech (0.6 s). The hangover follows either way.
    struct Case {
        float tailDb;
        int completedAfterMs;  // after the tone's own end, at block 200
    };
    const Case cases[] = {{0.0f, 910 + 400}, {25.0f, 625 + 400}};
    for (const auto& c : cases) {
        EndPointerSettings settings;
        settings.tailDb = c.tailDb;
        EndPointer endPointer(settings);
        Samples audio = silence(1.0);
        append(audio, reverberantTone(1.0, 40.0, 2.0));
        append(audio, silence(1.0));
        const Seen seen = run(endPointer, audio);
        ASSERT_EQ(seen.events.size(), 2u) << c.tailDb;
        EXPECT_EQ(seen.events[1].first, EndPointer::Event::Completed);
        EXPECT_NEAR(seen.events[1].second, 200 + c.completedAfterMs / 10, 8) << c.tailDb;
    }
}

TEST(EndPointer, TailRuleKeepsWordsApartByAPauseInOneUtterance) {
    // Quieter words after a loud one, with short pauses: still one utterance.
    EndPointerSettings settings;
    settings.tailDb = 25.0f;
    EndPointer endPointer(settings);
    Samples audio = silence(1.0);
    append(audio, tone(0.5, 300.0, 8000.0));
    append(audio, silence(0.3));
    append(audio, tone(0.5, 300.0, 900.0));  // 19 dB quieter
    append(audio, silence(0.3));
    append(audio, tone(0.5, 300.0, 900.0));
    append(audio, silence(1.5));
    const Seen seen = run(endPointer, audio);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].first, EndPointer::Event::Completed);
    EXPECT_NEAR(seen.events[1].second, 310 + 40, 3);
}

TEST(EndPointer, AnUtteranceEndedInItsTailLeavesTheTailNoOnsetButAReaderGoingOnStartsOne) {
    // A large room: the tail sinks 10 dB a second and stays within tail-db of the loudest for
    // two seconds. Once it has stood phrase-end-db below the loudest for phrase-end-ms, the
    // recogniser ends the utterance; the next half second of the tail must start nothing, where
    // after a plain reset it starts an utterance of its own at once. A reader going on then
    // starts one.
    for (const bool inTail : {true, false}) {
        EndPointerSettings settings;
        settings.tailDb = 20.0f;
        settings.phraseEndDb = 6.0f;
        settings.phraseEndMs = 300;
        EndPointer endPointer(settings);
        Samples audio = silence(1.0);
        append(audio, reverberantTone(1.0, 10.0, 2.0));
        std::size_t at = 0;
        int started = 0;
        for (; at + EndPointer::kBlockSamples <= audio.size(); at += EndPointer::kBlockSamples) {
            const auto block =
                std::span<const std::int16_t>(audio).subspan(at, EndPointer::kBlockSamples);
            started += endPointer.push(block) == EndPointer::Event::Started ? 1 : 0;
            if (endPointer.inUtterance() &&
                endPointer.tailBlocks() * EndPointer::kBlockMs >= settings.phraseEndMs) {
                break;
            }
        }
        ASSERT_EQ(started, 1);
        // 6 dB down a 10 dB/s slope takes 0.6 s; the 300 ms follow.
        EXPECT_NEAR(static_cast<int>(at / EndPointer::kBlockSamples), 200 + 60 + 30, 4);
        if (inTail) {
            endPointer.endInTail();
        } else {
            endPointer.reset();
        }
        const Samples rest(
            audio.begin() + static_cast<std::ptrdiff_t>(at) + EndPointer::kBlockSamples,
            audio.begin() + static_cast<std::ptrdiff_t>(at) + 51 * EndPointer::kBlockSamples);
        const Seen tail = run(endPointer, rest);
        if (!inTail) {
            ASSERT_FALSE(tail.events.empty());
            EXPECT_EQ(tail.events[0].first, EndPointer::Event::Started);
            continue;
        }
        EXPECT_TRUE(tail.events.empty());
        const Seen more = run(endPointer, tone(0.5, 300.0, 6000.0));
        ASSERT_FALSE(more.events.empty());
        EXPECT_EQ(more.events[0].first, EndPointer::Event::Started);
    }
}

}  // namespace
}  // namespace samerti::asr
