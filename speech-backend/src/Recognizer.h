#pragma once
// One stream of audio being recognised: our end-pointer cuts it into utterances, the decoder
// hears each one while it is spoken, and a completed utterance becomes a JSON result.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "speech-backend/src/Decoder.h"
#include "speech-backend/src/EndPointer.h"
#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Model.h"
#include "speech-backend/src/ResultJson.h"
#include "speech-backend/src/ToneMeter.h"

namespace samerti::asr {

class Recognizer {
public:
    // With a grammar, phrases whose words the grammar dictionary lacks are left out (each missing
    // word logged once); returns nothing, with `error` set, when no phrase is left or the decoder
    // cannot be made.
    static std::unique_ptr<Recognizer> create(std::shared_ptr<const Model> model,
                                              std::optional<Grammar> grammar, std::string& error);

    // Samples at 16 kHz. Returns true when an utterance completed during this call.
    bool accept(std::span<const std::int16_t> samples);
    // JSON of the oldest completed utterance not fetched yet, else of an empty utterance. Valid
    // until the next call on this recogniser.
    const char* result();
    const char* partialResult();
    const char* finalResult();
    void reset();

    // The frequency warp the last utterance was heard at (1 without warp-factors or
    // high-voice-pitch).
    [[nodiscard]] double warpFactor() const { return warpFactor_; }

    void setMaxAlternatives(int count) { maxAlternatives_ = count < 0 ? 0 : count; }
    void setWords(bool on) { words_ = on; }

    // Keeps an odd byte of vosk_recognizer_accept_waveform until its partner arrives.
    std::optional<std::uint8_t> pendingByte;

private:
    Recognizer(std::shared_ptr<const Model> model, std::unique_ptr<Decoder> decoder,
               std::unique_ptr<Decoder> phoneLoop, std::optional<Grammar> grammar,
               std::vector<std::unique_ptr<WarpedFrontEnd>> warps,
               std::unique_ptr<WarpedFrontEnd> plain);

    void pushBlock(std::span<const std::int16_t> block);
    void hear(std::span<const std::int16_t> block);  // both decoders hear a block
    // Sets the utterance's cepstral mean from the audio held for it, then lets the decoders hear
    // that audio.
    void normaliseHeldAudio();
    // The same with warp-factors: the phone loop hears the held audio at each warp, and both
    // decoders hear it, and the rest of the utterance, at the one it fits best.
    void warpHeldAudio();
    // The same with high-voice-pitch: a reader whose pitch over the held audio is that high is
    // heard at high-voice-warp, any other as they are.
    void warpHighVoice();
    // The held audio heard as it is, normalised by its own mean.
    void hearHeldAudio();
    // Both decoders hear `samples` as cepstra at the utterance's warp (warp_), scaled.
    void hearAtWarp(std::span<const std::int16_t> samples);
    // Both decoders hear the held audio's cepstra at `warp`, and the rest of the utterance too.
    void hearWarped(WarpedFrontEnd& warp, const Cepstra& cepstra, const std::vector<float>& mean);
    // With cvn-variances: measures the scaling from the held audio's cepstra (about `mean`).
    void measureVariances(const Cepstra& cepstra, const std::vector<float>& mean);
    // Scales cepstra about the utterance's mean by the measured scaling (none without it).
    void scaleCepstra(Cepstra& cepstra) const;
    // The utterance's cepstral mean from cepstra of its first frames.
    [[nodiscard]] std::vector<float> cepstraMean(const Cepstra& cepstra) const;
    // The utterance's cepstral mean from the sum of its first frames' cepstra.
    [[nodiscard]] std::vector<float> utteranceMean(const std::vector<double>& sum,
                                                   int frames) const;
    void endUtterance();
    // With hear-again: both decoders hear the utterance once more from its start, scaled.
    void hearAgain();
    // Ends the utterance in the decoders and queues its result.
    void completeUtterance();
    // Whether the reader has finished a phrase in a room's tail (phrase-end-ms): the level has
    // stayed low long enough, and the phrase decoder's best path so far spells a whole phrase,
    // followed by that long a silence, that fits clearly.
    [[nodiscard]] bool phraseEndedInTail() const;
    // Whether the utterance was heard dry (dry-fall).
    [[nodiscard]] bool heardDry() const;
    // Why the utterance is a tone and no reader, by the tone meter (empty: it may be a reader).
    [[nodiscard]] std::string toneReason() const;
    // How the phrase decoder's best path so far fits against the phone loop's.
    struct Fit {
        std::vector<Segment> phrase;
        std::vector<Segment> loop;
        int frames = 1;          // of the phrase path's words
        double phraseScore = 0;  // its acoustic fit, with the cost of its rejection phones
        double loopScore = 0;    // the phone loop's over the whole utterance
        double margin = 0;       // how far the phrase's fit per frame falls short of the loop's
        double allowed = 0;      // the least margin the thresholds allow here
        double wordMargin = 0;   // the same for its worst word
        [[nodiscard]] bool passes(const RejectionThresholds& limits) const {
            return margin >= allowed && wordMargin >= limits.minWordMargin;
        }
        // Fits well enough to stand without the lattice's support (clear-margin).
        [[nodiscard]] bool clear(const RejectionThresholds& limits) const {
            return margin >= allowed + limits.clearMargin;
        }
    };
    [[nodiscard]] Fit measureFit(const RejectionThresholds& limits) const;
    [[nodiscard]] std::vector<Alternative> grammarAlternatives() const;
    [[nodiscard]] std::vector<Alternative> englishAlternatives() const;
    [[nodiscard]] std::string rejectedText() const;

    std::shared_ptr<const Model> model_;
    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<Decoder> phoneLoop_;  // with a grammar: hears the same audio as decoder_
    std::optional<Grammar> grammar_;
    std::set<std::string> phraseTexts_;  // the grammar's phrases as results spell them
    EndPointer endPointer_;
    ToneMeter toneMeter_;  // what the decoders hear of the utterance, for the tone checks

    std::vector<std::int16_t> carry_;               // samples short of a whole block
    std::deque<std::vector<std::int16_t>> recent_;  // last blocks before an utterance starts
    std::deque<std::vector<std::int16_t>> quiet_;   // trailing quiet the decoders have not heard
    std::uint32_t ditherState_ = 0;      // restarts with each utterance, so results repeat
    std::vector<std::int16_t> cmnHeld_;  // the utterance's start, held until its mean is known
    bool cmnPending_ = false;
    // One per warp-factors entry, or high-voice-warp's.
    std::vector<std::unique_ptr<WarpedFrontEnd>> warps_;
    // With cvn-variances and no warp: the unwarped front end, whose cepstra can be scaled.
    std::unique_ptr<WarpedFrontEnd> plain_;
    WarpedFrontEnd* warp_ = nullptr;  // the utterance's, once chosen
    std::vector<float> cvnMean_;      // the utterance's mean, which cvnScale_ scales about
    std::vector<float> cvnScale_;     // per cepstrum; empty: heard unscaled
    double cepstralSwing_ = -1.0;     // of the utterance's start, measured with cvnScale_ (-1: not)
    // With hear-again: the utterance's audio as the decoders heard it, and whether they are
    // hearing it again (judged by the again thresholds).
    std::vector<std::int16_t> heard_;
    bool heardAgain_ = false;
    std::string firstBest_;  // what the first hearing's best path spelled (again-agrees)
    double warpFactor_ = 1.0;
    Cepstra cepstra_;              // a block's, at the utterance's warp
    std::int64_t blocksSeen_ = 0;  // blocks of the stream so far
    std::int64_t utteranceStartBlock_ = 0;

    std::deque<std::string> completed_;  // results not fetched yet
    std::string returned_;               // the text handed out last
    int maxAlternatives_ = 0;
    bool words_ = false;
};

}  // namespace samerti::asr
