#pragma once
// One PocketSphinx decoder: the acoustic model, a dictionary and one search (the phrase grammar
// with its rejection path, the phone loop phrases are judged against, or the English language
// model). Owns the decoder handle.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "speech-backend/src/Resampler.h"

struct ps_decoder_s;
struct fe_s;

namespace samerti::asr {

// How well a phrase must fit to be heard.
struct RejectionThresholds {
    // (min-margin) how far below the phone loop's a phrase's fit may fall, natural log per
    // frame of its words, moved by margin-clarity times the phone loop's own score per frame
    double minMargin = -0.0014;
    double marginClarity = 1.0;      // (margin-clarity)
    double minWordMargin = -0.0058;  // (min-word-margin) the same for its worst word, acoustically
    double minConfidence = 0.4;      // (min-confidence) a phrase less sure than this is rejected
    // (clear-margin) a phrase whose margin passes min-margin by this much needs no confidence
    double clearMargin = 0.0009;
};

// Decoder tuning, from model.conf (its names in parentheses). The defaults are what a model.conf
// that leaves a value out gets; model/model.conf sets the values model-ayat ships with.
struct DecoderSettings {
    double beam = 1e-60;       // (beam) pruning of HMM states against the best
    double wordBeam = 1e-40;   // (word-beam) pruning of word exits
    double phoneBeam = 1e-60;  // (phone-beam) pruning of phone transitions
    bool ciPhoneLoop = true;   // (ci-phone-loop) context-independent phones in the phone loop
    // (topn) Gaussians of each codebook that score a frame: more fit readers the acoustic model
    // was not trained on better, and cost time. The phone loop needs fewer (phone-loop-topn).
    int topn = 8;
    int phoneLoopTopn = 4;
    // (dither) largest noise added to each sample the decoders hear, on the 16-bit scale. The
    // acoustic model was trained on recordings with a noise floor; digital silence (a muted
    // stream, a synthesised voice, a noise gate) fits none of its models, and every phrase said
    // over it fits worse than over a real room. 32 is about 60 dB below full scale.
    int dither = 32;
    // (cmn-window-ms) Cepstral mean normalisation by the utterance itself: the decoders wait
    // for this much of each utterance, its mean cepstrum is measured, and the whole utterance
    // is normalised by it, mixed with the acoustic model's own initial mean as if that had been
    // measured over cmn-prior-frames frames (cmn-prior-frames). A room and a microphone colour
    // every sound alike, and this takes most of it away; 0 normalises by the model's initial
    // mean alone, whatever the room.
    int cmnWindowMs = 0;
    int cmnPriorFrames = 100;
    // (warp-factors) Speaker normalisation by frequency warping: while the first cmn-window-ms
    // of an utterance is held, the phone loop hears it once at each of these warps of the
    // frequency axis (the front end's warp parameter), and both decoders then hear the whole
    // utterance at the one it fits best. A reader whose vocal tract is shorter or longer than
    // the acoustic model's speakers' is heard as one of theirs. Empty: no warping (the front end
    // of the decoders hears the audio as it is). Needs cmn-window-ms.
    std::vector<double> warpFactors;
    // (warp-type) how the front end warps: piecewise_linear (the axis scaled by the factor
    // below its top, the top kept) or inverse_linear (divided by the factor), both within the
    // front end's filter bank, whose edges stay where they are; or resample (every frequency
    // times the factor, the audio resampled before the front end hears it, so that a formant
    // moves by the whole factor; the utterance then lasts 1/factor as long).
    std::string warpType = "piecewise_linear";
    // (high-voice-pitch) A reader whose pitch over the first cmn-window-ms (medianPitch) is at
    // least this many Hz is heard with the audio resampled by high-voice-warp (as warp-type
    // resample): a child's voice, whose formants lie far above any the acoustic model was
    // trained on, brought down towards a grown reader's; other readers are heard as they are.
    // 0: every reader as they are. Needs cmn-window-ms; warp-factors, which choose the warp by
    // the phone loop's fit, cannot be set with it.
    double highVoicePitch = 0.0;
    double highVoiceWarp = 0.8;  // (high-voice-warp)
    // (cvn-variances) Cepstral variance normalisation by the utterance itself: the variance of
    // each cepstrum over the first cmn-window-ms (mixed with these values as if they had been
    // measured over cmn-prior-frames frames) is brought towards these values, one per cepstrum
    // of the front end, by scaling each cepstrum's distance from the utterance's mean by
    // (value / variance) to the power cvn-strength / 2 (cvn-strength, 0 to 1). A room's
    // reverberation and noise fill the gaps between sounds and flatten every cepstrum's swing;
    // this gives it back. Empty: no scaling. Needs cmn-window-ms.
    std::vector<double> cvnVariances;
    double cvnStrength = 1.0;
    // (min-cepstral-swing) An utterance whose cepstra after the first (the level's) vary, on
    // average over its first cmn-window-ms, less than this is no reader, however well a phrase
    // fits it: a knock, a clap, a breath or a hiss keeps its spectrum's shape, and variance
    // normalisation would otherwise blow its small swing up to a reader's. 0: no such check.
    // Needs cvn-variances, which measures it.
    double minCepstralSwing = 0.0;
    // (cvn-max-fall) An utterance whose level already falls this many dB within its first
    // cmn-window-ms (the fall of dry-fall: a reader heard dry) is heard unscaled. 0: every one
    // is scaled.
    double cvnMaxFall = 0.0;
    // (hear-again) With cvn-variances: the decoders first hear every utterance unscaled, as
    // without them, and only one that is then rejected and was not heard dry (dry-fall) is heard
    // again from its start, scaled, and judged by the again-* thresholds (again-min-margin, ...;
    // each one not given is the room's). A reader heard dry, or heard and accepted, is judged
    // exactly as without the scaling. 0: the scaling from the start.
    int hearAgain = 0;
    // (again-agrees) With hear-again: the second hearing is heard only as the phrase the first
    // hearing's best path spelled (two hearings that agree). 0: as any phrase.
    int againAgrees = 0;

    // Rejection
    double garbageEntry = 0.5;   // (garbage-entry) prior of "no phrase" against all phrases
    double garbagePhone = 1e-7;  // (garbage-phone) cost of each rejection phone a path spends
    int maxGarbagePhones = 1;    // (max-garbage-phones) rejection phones a phrase may hold
    // (min-margin, margin-clarity, min-word-margin, min-confidence, clear-margin) how well a
    // phrase must fit to be heard (Recognizer::grammarAlternatives)
    RejectionThresholds thresholds;
    // (dry-fall) an utterance whose level falls this far at its steepest (ToneMeter::
    // sharpestFall, dB) is heard dry, and judged by dryThresholds (dry-min-margin, ...) instead:
    // a room's reverberation and noise make other speech fit a phrase more easily than a dry
    // reader's does. 0: every utterance by thresholds.
    double dryFall = 0.0;
    RejectionThresholds dryThresholds;
    RejectionThresholds againThresholds;  // (again-min-margin, ...) see hear-again
    // (max-peak-share) a sound whose energy lies mostly in one narrow peak (ToneMeter: the
    // median share over its loud frames) above this is a tone, not speech; 0: no such check
    double maxPeakShare = 0.0;
    // (max-steady-peak-share) the same for the share three quarters of the loud frames reach
    // (ToneMeter::steadyPeakShare): a sweep through a reverberant room; 0: no such check
    double maxSteadyPeakShare = 0.0;
    // (max-high-peak-share) the same for the loudest frames' peaks at 1 kHz or above
    // (ToneMeter::highPeakShare): a quiet ring with noise in its gaps; 0: no such check (as
    // shipped: it took a high voice through a telephone band for a tone)
    double maxHighPeakShare = 0.0;
    // (guard-weight) prior of each guard phrase (Model.h, guard-phrases) against a phrase's
    double guardWeight = 1.0;

    // Alternatives
    int nbestPaths = 5;            // (nbest-paths) lattice paths read for alternatives
    double confidenceScale = 0.1;  // (confidence-scale) flattening of path scores into confidences
    double altConfidence = 0.1;  // (alt-confidence) an alternative less sure than this is left out
};

// Cepstra of consecutive 10 ms frames, `width` coefficients each, row after row.
struct Cepstra {
    int width = 0;
    std::vector<float> values;
    [[nodiscard]] int frames() const {
        return width > 0 ? static_cast<int>(values.size()) / width : 0;
    }
};

// A path of the decoder through one utterance.
struct DecodedPath {
    std::vector<std::string> words;  // fillers left out; rejection phones kept
    double logScore = 0.0;           // natural log, comparable between paths of one utterance
};

// A stretch of the best path: a word, a filler or (in the phone loop) a phone.
struct Segment {
    std::string word;
    int startFrame = 0;  // 10 ms frames from the start of the utterance, inclusive
    int endFrame = 0;
    double acoustic = 0.0;  // acoustic log score (natural log)
    bool filler = false;
};

struct DecodedWord {
    std::string word;
    int startFrame = 0;  // 10 ms frames from the start of the utterance
    int endFrame = 0;
    double confidence = 1.0;
};

class Decoder {
public:
    // Rejection phones (fillers of a grammar decoder) start with this character; no vocabulary
    // word does.
    static constexpr char kGarbageMark = '*';

    struct Files {
        std::filesystem::path acousticModel;
        std::filesystem::path dictionary;
        std::filesystem::path languageModel;     // empty for a grammar decoder
        std::filesystem::path fillerDictionary;  // a grammar decoder's rejection phones
    };

    static std::unique_ptr<Decoder> create(const Files& files, const DecoderSettings& settings,
                                           std::string& error);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A pronunciation of a dictionary: the word as its file writes it ("wallahu(2)") and its
    // phones.
    struct Pronunciation {
        std::string word;
        std::string phones;
    };

    // Installs the phrases (each a list of dictionary words), the rejection path and the guard
    // phrases (other speech that holds a phrase's words, heard as no phrase). The guards' words
    // are added from `guardWords` where the dictionary lacks them; a guard with a word neither
    // has is left out. Returns false and sets `error` when the decoder refuses the grammar.
    bool setGrammar(const std::vector<std::vector<std::string>>& phrases,
                    std::vector<std::vector<std::string>> guards,
                    const std::vector<Pronunciation>& guardWords, std::string& error);

    // Switches to a loop over every phone of the acoustic model (each context-independent), the
    // best fit any speech can have: phrase scores are judged against it.
    bool setPhoneLoop(std::string& error);

    void startUtterance();
    void process(std::span<const std::int16_t> samples);
    void endUtterance();
    [[nodiscard]] bool inUtterance() const { return inUtterance_; }

    // The stretches of the best path, after endUtterance.
    [[nodiscard]] std::vector<Segment> segments() const;
    // After endUtterance: the best path, then up to `limit` paths of the lattice, best first
    // (the best path may appear among them again).
    [[nodiscard]] DecodedPath bestPath() const;
    [[nodiscard]] std::vector<DecodedPath> lattice(int limit) const;
    [[nodiscard]] std::vector<DecodedWord> bestWords() const;
    // What one rejection phone costs a path, in the natural-log units of DecodedPath::logScore.
    [[nodiscard]] double garbagePhoneScore() const;
    // During an utterance: the best words so far.
    [[nodiscard]] std::vector<std::string> partialWords() const;
    // During an utterance: the best path so far (words as in bestPath) and the frames of
    // fillers it holds after its last word (-1: it has no word).
    struct PartialPath {
        std::vector<std::string> words;
        int trailingFrames = -1;
    };
    [[nodiscard]] PartialPath partialPath() const;

    [[nodiscard]] bool hasWord(const std::string& word) const;

    // Cepstral mean normalisation: the mean the acoustic model starts from (its -cmninit), the
    // sum of the cepstra of `samples` by this decoder's front end settings and their frame count
    // (a front end of its own, so the decoder's stream is untouched), and the mean the next
    // frames are normalised by.
    [[nodiscard]] const std::vector<float>& initialCepstralMean() const { return initialMean_; }
    [[nodiscard]] std::pair<std::vector<double>, int> cepstralSum(
        std::span<const std::int16_t> samples);
    void setCepstralMean(const std::vector<float>& mean);

    // Hears cepstra made by a front end of this decoder's settings (a WarpedFrontEnd) instead of
    // audio.
    void processCepstra(const Cepstra& cepstra);

private:
    friend class WarpedFrontEnd;
    Decoder() = default;
    [[nodiscard]] std::vector<std::string> splitWords(const char* text) const;

    ps_decoder_s* ps_ = nullptr;
    fe_s* frontEnd_ = nullptr;  // cepstralSum's, made when first needed
    std::vector<float> initialMean_;
    std::vector<float> scratch_;  // what processCepstra hands the decoder
    bool inUtterance_ = false;
    DecoderSettings settings_;
};

// A front end of a decoder's settings with the frequency axis warped by a factor (warp-type):
// cepstra of 16 kHz samples, an utterance at a time, for Decoder::processCepstra.
class WarpedFrontEnd {
public:
    // Nothing, with `error` set, when the front end refuses the type or the factor.
    static std::unique_ptr<WarpedFrontEnd> create(const Decoder& like, const std::string& type,
                                                  double factor, std::string& error);
    ~WarpedFrontEnd();
    WarpedFrontEnd(const WarpedFrontEnd&) = delete;
    WarpedFrontEnd& operator=(const WarpedFrontEnd&) = delete;

    [[nodiscard]] double factor() const { return factor_; }
    [[nodiscard]] int width() const { return width_; }  // cepstra a frame
    void startUtterance();
    // Appends the cepstra of the frames `samples` complete (the front end keeps what is left of
    // a frame for the next call).
    void process(std::span<const std::int16_t> samples, Cepstra& out);
    // Ends the utterance: returns the samples of its last, partial frame. The decoders hear them
    // as audio, so that their own front ends end the utterance with the frame they make of them
    // as they do without warping (unwarped, but a fraction of trailing quiet).
    std::vector<std::int16_t> endUtterance();

private:
    WarpedFrontEnd() = default;
    fe_s* fe_ = nullptr;
    double factor_ = 1.0;
    std::unique_ptr<Resampler> resampler_;  // warp-type resample
    std::vector<std::int16_t> resampled_;   // what it made of the last samples
    int width_ = 0;
    int shift_ = 160;                    // samples between frames
    std::int64_t samples_ = 0;           // taken this utterance
    std::int64_t frames_ = 0;            // made this utterance
    std::vector<std::int16_t> pending_;  // from the start of the next frame on
};

}  // namespace samerti::asr
