/*
 * Measures each block's level and runs a two-state machine on it: idle until enough recent blocks
 * are loud, then in an utterance until quiet or sheer length ends it. push judges a block against
 * the background as it stood before that block, and only then moves the background. The filter
 * memory and the background outlive an utterance, so blocks must arrive once each and in stream
 * order.
 */
#include "speech-backend/src/EndPointer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace samerti::asr {
namespace {

// Per block: the background falls to a quieter block at once and rises 2 dB per second, so
// speech (seconds long) barely lifts it but a new steady noise is learnt in a few seconds.
constexpr float kRisePerBlock = 0.02f;

}  // namespace

EndPointer::EndPointer(const EndPointerSettings& settings) : settings_(settings) {}

float EndPointer::levelDb(std::span<const std::int16_t> block) {
    // RC / (RC + dt) for a 200 Hz corner at 16 kHz.
    constexpr float kPole = 0.9273f;
    double energy = 0.0;
    for (std::int16_t sample : block) {
        float x = sample;
        for (int stage = 0; stage < 2; ++stage) {
            const float y = kPole * (previousOut_[stage] + x - previousIn_[stage]);
            previousIn_[stage] = x;
            previousOut_[stage] = y;
            x = y;
        }
        energy += static_cast<double>(x) * x;
    }
    energy /= block.empty() ? 1.0 : static_cast<double>(block.size());
    return static_cast<float>(10.0 * std::log10(energy + 1.0));
}

// Clearing recentLoud_ makes the next start collect its loud blocks afresh. peak_ is left alone
// because push sets it whenever an utterance starts.
void EndPointer::reset() {
    inUtterance_ = false;
    recentLoud_ = 0;
    quietRun_ = 0;
    tailRun_ = 0;
    speechBlocks_ = 0;
    utteranceBlocks_ = 0;
}

void EndPointer::endInTail() {
    // Read before reset clears the flag. With a peak of 70 dB and phraseEndDb 15, the ceiling
    // becomes 55 dB.
    if (inUtterance_) {
        tailCeiling_ = peak_ - settings_.phraseEndDb;
    }
    reset();
}

EndPointer::Event EndPointer::push(std::span<const std::int16_t> block) {
    const float level = levelDb(block);
    if (!haveBackground_) {
        background_ = level;
        haveBackground_ = true;
    }
    const bool audible = level >= settings_.minLevelDb;
    bool voiced = audible && level > background_ + settings_.releaseDb;
    if (tailCeiling_ && (inUtterance_ || !voiced)) {
        tailCeiling_.reset();  // the tail died away, or a reader went on
    }
    const bool loud = audible && level > background_ + settings_.onsetDb &&
                      (!tailCeiling_ || level >= *tailCeiling_);

    if (level < background_) {
        background_ = level;
    } else if (!loud) {
        background_ += kRisePerBlock;
    } else {
        // Loud blocks lift it by 0.005 dB each, so 10 s of them add 5 dB.
        background_ += kRisePerBlock / 4.0f;
    }

    // A window of 10 gives the mask 0x3FF. Shifting a 32-bit value by 32 is undefined, hence the
    // separate case for full width.
    const std::uint32_t windowMask =
        (settings_.onsetWindow >= 32) ? ~0u : ((1u << settings_.onsetWindow) - 1u);
    recentLoud_ = ((recentLoud_ << 1) | (loud ? 1u : 0u)) & windowMask;

    if (!inUtterance_) {
        if (std::popcount(recentLoud_) >= settings_.onsetBlocks) {
            inUtterance_ = true;
            speechBlocks_ = std::popcount(recentLoud_);
            utteranceBlocks_ = settings_.onsetWindow;
            quietRun_ = 0;
            peak_ = level;
            return Event::Started;
        }
        return Event::None;
    }

    ++utteranceBlocks_;
    if (loud) {
        ++speechBlocks_;
        peak_ = std::max(peak_, level);
    }
    if (settings_.tailDb > 0.0f && level < peak_ - settings_.tailDb) {
        voiced = false;
    }
    quietRun_ = voiced ? 0 : quietRun_ + 1;
    tailRun_ = voiced && level >= peak_ - settings_.phraseEndDb ? 0 : tailRun_ + 1;

    // With the default 400 ms, the 40th quiet block in a row ends it; one voiced block starts the
    // count again.
    const bool ended = quietRun_ * kBlockMs >= settings_.hangoverMs;
    const bool tooLong = utteranceBlocks_ * kBlockMs >= settings_.maxUtteranceMs;
    if (!ended && !tooLong) {
        return Event::None;
    }
    const bool speech = speechBlocks_ * kBlockMs >= settings_.minSpeechMs;
    reset();
    return speech ? Event::Completed : Event::Dropped;
}

}  // namespace samerti::asr
