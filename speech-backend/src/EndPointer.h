#pragma once
// Finds utterances in a stream of 16 kHz samples by their loudness against the background.
//
// The stream is judged in blocks of 10 ms, after a high-pass filter: rumble below the voice
// (wind, handling noise, traffic) carries much energy but says nothing. The background level
// follows the quietest blocks (quickly down, slowly up), so a steady fan or hiss becomes background
// within seconds. A block is loud when it stands `onsetDb` above the background; an utterance
// starts when most blocks of a short window are loud, and ends after `hangoverMs` of blocks that no
// longer stand `releaseDb` above it. Utterances with less loud time than `minSpeechMs` (a click, a
// knock) are dropped.

#include <cstdint>
#include <optional>
#include <span>

namespace samerti::asr {

struct EndPointerSettings {
    float onsetDb = 12.0f;   // a block this far above the background counts as speech
    float releaseDb = 7.0f;  // within an utterance, blocks below this margin count as silence
    // Within an utterance, blocks this far below its loudest also count as silence (0: off): a
    // reverberant room's tail stands above the background long after the reader stopped, and
    // without this the utterance would not end until the tail died away.
    float tailDb = 0.0f;
    // A phrase that ends in a room's tail (0: off): once every block for phraseEndMs has stood
    // phraseEndDb below the utterance's loudest, the recogniser may complete the utterance
    // itself when its phrase decoder says the reader has finished a phrase (endInTail). A large
    // room's tail can stay within tailDb of the loudest for seconds after the reader stopped.
    float phraseEndDb = 0.0f;
    int phraseEndMs = 0;
    float minLevelDb = 32.0f;    // blocks quieter than this (on the 16-bit scale) are never speech
    int onsetWindow = 10;        // blocks looked at to decide that speech started
    int onsetBlocks = 6;         // loud blocks among them needed
    int hangoverMs = 400;        // trailing silence that completes an utterance
    int decodedTrailMs = 150;    // of it, what the decoders hear (the rest is held back)
    int minSpeechMs = 200;       // loud time below which an utterance is dropped
    int maxUtteranceMs = 15000;  // an utterance this long completes whatever follows
};

class EndPointer {
public:
    static constexpr int kBlockSamples = 160;  // 10 ms at 16 kHz
    static constexpr int kBlockMs = 10;

    enum class Event {
        None,       // nothing changed
        Started,    // speech started; the utterance began `onsetWindow` blocks ago
        Completed,  // the utterance ended with trailing silence (or reached its longest length)
        Dropped,    // the utterance ended but was too short to be speech
    };

    explicit EndPointer(const EndPointerSettings& settings = {});

    // Judges one block of exactly kBlockSamples samples.
    Event push(std::span<const std::int16_t> block);
    // Forgets the utterance in progress; the background level is kept.
    void reset();
    // Ends the utterance in progress in its tail (see phraseEndDb): until the tail has died
    // away to the background, no block quieter than phraseEndDb below the utterance's loudest
    // counts as loud, so the tail does not start an utterance of its own; a reader who goes on
    // does.
    void endInTail();

    [[nodiscard]] bool inUtterance() const { return inUtterance_; }
    // Blocks since the last voiced one, in an utterance.
    [[nodiscard]] int quietBlocks() const { return quietRun_; }
    // Blocks since the last one within phraseEndDb of the utterance's loudest, in an utterance.
    [[nodiscard]] int tailBlocks() const { return tailRun_; }
    [[nodiscard]] float backgroundDb() const { return background_; }
    [[nodiscard]] const EndPointerSettings& settings() const { return settings_; }

    // Level of a block in dB on the 16-bit scale (0 for digital silence, about 90 at full scale),
    // after the high-pass filter; the filter's state carries over from the previous block.
    [[nodiscard]] float levelDb(std::span<const std::int16_t> block);

private:
    EndPointerSettings settings_;
    bool haveBackground_ = false;
    float background_ = 0.0f;
    bool inUtterance_ = false;
    std::uint32_t recentLoud_ = 0;  // bit i: block i steps ago was loud
    int quietRun_ = 0;              // blocks since the last speech block, in an utterance
    int tailRun_ = 0;               // blocks since the last within phraseEndDb of peak_
    // After endInTail, until the tail dies away: the level a block must reach to be loud.
    std::optional<float> tailCeiling_;
    int speechBlocks_ = 0;  // loud blocks of the utterance
    int utteranceBlocks_ = 0;
    float peak_ = 0.0f;  // loudest block of the utterance
    // Two one-pole high-pass stages at 200 Hz: last input and output of each.
    float previousIn_[2] = {0.0f, 0.0f};
    float previousOut_[2] = {0.0f, 0.0f};
};

}  // namespace samerti::asr
