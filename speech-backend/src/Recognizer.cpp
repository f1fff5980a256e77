#include "speech-backend/src/Recognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "speech-backend/src/BackendLog.h"
#include "speech-backend/src/Pitch.h"

namespace samerti::asr {
namespace {

// Whether the tone meter hears the audio: for the tone checks, and for the fall that tells a
// dry reader.
bool usesToneMeter(const DecoderSettings& settings) {
    return settings.maxPeakShare > 0 || settings.maxSteadyPeakShare > 0 ||
           settings.maxHighPeakShare > 0 || settings.dryFall > 0 || settings.cvnMaxFall > 0;
}

// Audio before the detected onset that the decoders also hear: it starts each utterance on
// silence, as their models were trained, and catches soft first consonants.
constexpr std::size_t kLeadBlocks = 15;

bool isGarbage(const std::string& word) {
    return !word.empty() && word.front() == Decoder::kGarbageMark;
}

// The phrase a grammar path spells: its words without rejection phones, if it spent at most
// `allowed` of them (a hesitation between words), else nothing.
std::string spelled(const DecodedPath& path, int allowed) {
    std::vector<std::string> words;
    int garbage = 0;
    for (const auto& word : path.words) {
        if (isGarbage(word)) {
            ++garbage;
        } else {
            words.push_back(word);
        }
    }
    return garbage <= allowed ? Grammar::text(words) : std::string();
}

// Confidence of each distinct text among decoded paths: the share of the paths' weight it holds,
// with path scores flattened by `scale` (acoustic scores are far too sharp to be probabilities).
// `phrases`, when given, are the only texts a path may stand for: a path through rejection
// phones, or one the decoder left short of the grammar's end, stands for `rejected`.
std::vector<std::pair<std::string, double>> shares(const std::vector<DecodedPath>& paths,
                                                   double scale,
                                                   const std::set<std::string>* phrases,
                                                   int allowed, const std::string& rejected) {
    std::vector<std::pair<std::string, double>> result;
    if (paths.empty()) {
        return result;
    }
    const double best = paths.front().logScore;
    double total = 0.0;
    std::map<std::string, double> weight;
    for (const auto& path : paths) {
        const double w = std::exp((path.logScore - best) * scale);
        total += w;
        std::string text = phrases != nullptr ? spelled(path, allowed) : Grammar::text(path.words);
        if (phrases != nullptr && !phrases->contains(text)) {
            text = rejected;
        }
        auto [it, added] = weight.emplace(text, 0.0);
        it->second += w;
        if (added) {
            result.emplace_back(std::move(text), 0.0);
        }
    }
    for (auto& [text, share] : result) {
        share = weight[text] / total;
    }
    return result;
}

// The phone loop's acoustic score over frames [start, end], sharing out each of its phones by
// the part of it that lies within.
double loopScore(const std::vector<Segment>& loop, int start, int end) {
    double score = 0.0;
    for (const auto& phone : loop) {
        const int from = std::max(start, phone.startFrame);
        const int to = std::min(end, phone.endFrame);
        if (from <= to) {
            score += phone.acoustic * (to - from + 1) / (phone.endFrame - phone.startFrame + 1);
        }
    }
    return score;
}

// How far the acoustic fit of the phrase's worst word falls short of the phone loop's over the
// same frames, per frame (0 when the path holds no word).
double worstWordMargin(const std::vector<Segment>& phrase, const std::vector<Segment>& loop) {
    double worst = 0.0;
    bool any = false;
    for (const auto& word : phrase) {
        if (word.filler || isGarbage(word.word)) {
            continue;
        }
        const int length = word.endFrame - word.startFrame + 1;
        const double margin =
            (word.acoustic - loopScore(loop, word.startFrame, word.endFrame)) / length;
        worst = any ? std::min(worst, margin) : margin;
        any = true;
    }
    return worst;
}

// The phrase path's score without what the grammar charges for choosing a phrase and for the
// silences around and between its words: those are the same for every path through a phrase,
// so spread over the frames of a short phrase they would hold it to a stricter margin than a
// long one, and a reader who pauses between words is no worse a fit. Rejection phones keep
// their cost.
double phraseFit(const std::vector<Segment>& path, double garbagePhoneScore) {
    double score = 0.0;
    for (const auto& segment : path) {
        score += segment.acoustic;
        if (isGarbage(segment.word)) {
            score += garbagePhoneScore;
        }
    }
    return score;
}

int wordFrames(const std::vector<Segment>& path) {
    int frames = 0;
    for (const auto& segment : path) {
        if (!segment.filler && !isGarbage(segment.word)) {
            frames += segment.endFrame - segment.startFrame + 1;
        }
    }
    return std::max(frames, 1);
}

// The model's guard phrases that can serve beside `phrases`: every word in the dictionary, and
// neither a phrase nor holding one (a reader who goes on from a phrase into more words must
// still be heard saying it, so a guard may only stand for speech that is no phrase).
std::vector<std::vector<std::string>> usableGuards(
    const Model& model, const std::vector<std::vector<std::string>>& phrases) {
    std::vector<std::vector<std::string>> usable;
    for (const auto& guard : model.guardPhrases()) {
        const bool known = std::all_of(guard.begin(), guard.end(), [&](const std::string& word) {
            return model.grammarPronunciations(word) > 0 || model.isGuardWord(word);
        });
        if (!known) {
            logDetail("guard phrase \"" + Grammar::text(guard) +
                      "\" has a word neither dictionary holds; left out");
            continue;
        }
        const bool holdsPhrase =
            std::any_of(phrases.begin(), phrases.end(), [&](const auto& phrase) {
                return std::search(guard.begin(), guard.end(), phrase.begin(), phrase.end()) !=
                       guard.end();
            });
        if (!holdsPhrase && std::find(usable.begin(), usable.end(), guard) == usable.end()) {
            usable.push_back(guard);
        }
    }
    return usable;
}

bool byConfidence(const Alternative& a, const Alternative& b) {
    return a.confidence > b.confidence;
}

}  // namespace

std::unique_ptr<Recognizer> Recognizer::create(std::shared_ptr<const Model> model,
                                               std::optional<Grammar> grammar, std::string& error) {
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Decoder> phoneLoop;
    std::vector<std::unique_ptr<WarpedFrontEnd>> warps;
    std::unique_ptr<WarpedFrontEnd> plain;
    if (grammar) {
        std::set<std::string> missing;
        std::vector<std::vector<std::string>> kept;
        for (auto& phrase : grammar->phrases) {
            bool known = true;
            for (const auto& word : phrase) {
                if (model->grammarPronunciations(word) == 0) {
                    known = false;
                    if (missing.insert(word).second) {
                        logWarning("grammar word \"" + word +
                                   "\" is not in the dictionary; phrases with it cannot be heard");
                    }
                }
            }
            if (known) {
                kept.push_back(std::move(phrase));
            }
        }
        grammar->phrases = std::move(kept);
        if (grammar->phrases.empty()) {
            error = "no phrase of the grammar can be heard";
            return nullptr;
        }
        const auto guards = usableGuards(*model, grammar->phrases);
        decoder = model->grammarDecoder(error);
        if (!decoder ||
            !decoder->setGrammar(grammar->phrases, guards, model->guardWords(), error)) {
            return nullptr;
        }
        phoneLoop = model->phoneLoopDecoder(error);
        if (!phoneLoop) {
            return nullptr;
        }
        const DecoderSettings& settings = model->decoderSettings();
        for (const double factor : settings.warpFactors) {
            warps.push_back(WarpedFrontEnd::create(*decoder, settings.warpType, factor, error));
            if (!warps.back()) {
                return nullptr;
            }
        }
        if (settings.highVoicePitch > 0) {
            warps.push_back(
                WarpedFrontEnd::create(*decoder, "resample", settings.highVoiceWarp, error));
            if (!warps.back()) {
                return nullptr;
            }
        }
        if (!settings.cvnVariances.empty()) {
            plain = WarpedFrontEnd::create(*decoder, "piecewise_linear", 1.0, error);
            if (!plain) {
                return nullptr;
            }
        }
    } else {
        decoder = model->englishDecoder(error);
        if (!decoder) {
            return nullptr;
        }
    }
    return std::unique_ptr<Recognizer>(new Recognizer(std::move(model), std::move(decoder),
                                                      std::move(phoneLoop), std::move(grammar),
                                                      std::move(warps), std::move(plain)));
}

Recognizer::Recognizer(std::shared_ptr<const Model> model, std::unique_ptr<Decoder> decoder,
                       std::unique_ptr<Decoder> phoneLoop, std::optional<Grammar> grammar,
                       std::vector<std::unique_ptr<WarpedFrontEnd>> warps,
                       std::unique_ptr<WarpedFrontEnd> plain)
    : model_(std::move(model)),
      decoder_(std::move(decoder)),
      phoneLoop_(std::move(phoneLoop)),
      grammar_(std::move(grammar)),
      endPointer_(model_->endPointerSettings()),
      warps_(std::move(warps)),
      plain_(std::move(plain)) {
    if (grammar_) {
        for (const auto& phrase : grammar_->phrases) {
            phraseTexts_.insert(Grammar::text(phrase));
        }
    }
}

bool Recognizer::accept(std::span<const std::int16_t> samples) {
    const std::size_t before = completed_.size();
    constexpr std::size_t block = EndPointer::kBlockSamples;
    if (!carry_.empty()) {
        const std::size_t take = std::min(block - carry_.size(), samples.size());
        carry_.insert(carry_.end(), samples.begin(), samples.begin() + take);
        samples = samples.subspan(take);
        if (carry_.size() == block) {
            pushBlock(carry_);
            carry_.clear();
        }
    }
    while (samples.size() >= block) {
        pushBlock(samples.first(block));
        samples = samples.subspan(block);
    }
    carry_.insert(carry_.end(), samples.begin(), samples.end());
    return completed_.size() > before;
}

void Recognizer::pushBlock(std::span<const std::int16_t> block) {
    ++blocksSeen_;
    const EndPointer::Event event = endPointer_.push(block);
    if (decoder_->inUtterance()) {
        // Once the speaker may have stopped, the decoders hear decoded-trail-ms of the quiet,
        // enough for the last word to end on silence; the rest is held back and heard only if
        // the speaker goes on. An utterance that completes drops it unheard, which spares both
        // decoders a quarter of a second of work per utterance.
        const int trailBlocks = endPointer_.settings().decodedTrailMs / EndPointer::kBlockMs;
        if (event != EndPointer::Event::None) {
            quiet_.clear();
        } else if (endPointer_.quietBlocks() > trailBlocks) {
            quiet_.emplace_back(block.begin(), block.end());
        } else {
            for (const auto& held : quiet_) {
                hear(held);
            }
            quiet_.clear();
            hear(block);
        }
    } else {
        recent_.emplace_back(block.begin(), block.end());
        const std::size_t keep =
            kLeadBlocks + static_cast<std::size_t>(endPointer_.settings().onsetWindow);
        while (recent_.size() > keep) {
            recent_.pop_front();
        }
    }
    switch (event) {
    case EndPointer::Event::Started:
        utteranceStartBlock_ = blocksSeen_ - static_cast<std::int64_t>(recent_.size());
        ditherState_ = 0;
        cmnPending_ = model_->decoderSettings().cmnWindowMs > 0;
        cmnHeld_.clear();
        toneMeter_.start();
        warp_ = nullptr;
        cvnScale_.clear();
        cepstralSwing_ = -1.0;
        heard_.clear();
        heardAgain_ = false;
        for (const auto& warp : warps_) {
            warp->startUtterance();
        }
        if (plain_) {
            plain_->startUtterance();
        }
        decoder_->startUtterance();
        // With warping the phone loop first hears the held audio at each warp, and starts
        // this utterance only then.
        if (phoneLoop_ && warps_.empty()) {
            phoneLoop_->startUtterance();
        }
        for (const auto& earlier : recent_) {
            hear(earlier);
        }
        recent_.clear();
        break;
    case EndPointer::Event::Completed: completeUtterance(); break;
    case EndPointer::Event::Dropped:
        endUtterance();
        logDetail("dropped a sound too short to be speech");
        break;
    case EndPointer::Event::None:
        if (endPointer_.inUtterance() && phraseEndedInTail()) {
            endPointer_.endInTail();
            logDetail("a phrase ended in the room's tail");
            completeUtterance();
        }
        break;
    }
}

bool Recognizer::phraseEndedInTail() const {
    const EndPointerSettings& settings = endPointer_.settings();
    if (!grammar_ || settings.phraseEndMs <= 0 || cmnPending_ || !decoder_->inUtterance()) {
        return false;
    }
    // Asked every 50 ms once the level has stayed low for phrase-end-ms.
    const int low = endPointer_.tailBlocks() * EndPointer::kBlockMs - settings.phraseEndMs;
    constexpr int kAskEveryMs = 50;
    if (low < 0 || low % kAskEveryMs != 0) {
        return false;
    }
    const Decoder::PartialPath path = decoder_->partialPath();
    constexpr int kFrameMs = 10;
    if (path.trailingFrames * kFrameMs < settings.phraseEndMs || isGarbage(path.words.back())) {
        return false;
    }
    const DecoderSettings& decoding = model_->decoderSettings();
    if (!phraseTexts_.contains(spelled({path.words, 0.0}, decoding.maxGarbagePhones))) {
        return false;
    }
    // Other speech pauses too, and what came before the pause may pass for a phrase: the
    // utterance ends here only on a fit clear enough to stand without the lattice's support
    // (clear-margin), as the first hearing would judge it. Any other waits for the quiet.
    const RejectionThresholds& limits = heardDry() ? decoding.dryThresholds : decoding.thresholds;
    const Fit fit = measureFit(limits);
    const bool clear = fit.passes(limits) && fit.clear(limits) && toneReason().empty();
    if (logLevel() > 1) {
        logDetail("tail check: margin " + std::to_string(fit.margin) + " of " +
                  std::to_string(fit.allowed) + ", worst word " + std::to_string(fit.wordMargin) +
                  (clear ? ", clear" : ", not clear"));
    }
    return clear;
}

void Recognizer::hear(std::span<const std::int16_t> block) {
    if (grammar_ && usesToneMeter(model_->decoderSettings())) {
        toneMeter_.push(block);
    }
    // The decoders hear the block with a little noise (dither, in model.conf): triangular, from a
    // generator of this recogniser's own that restarts with each utterance.
    const int amplitude = model_->decoderSettings().dither;
    std::array<std::int16_t, EndPointer::kBlockSamples> noisy{};
    if (amplitude > 0 && block.size() <= noisy.size()) {
        const auto values = static_cast<unsigned>(2 * amplitude + 1);
        const auto next = [&] {
            ditherState_ = ditherState_ * 1664525u + 1013904223u;
            return static_cast<int>((ditherState_ >> 16) % values) - amplitude;
        };
        for (std::size_t i = 0; i < block.size(); ++i) {
            const int noise = (next() + next()) / 2;
            noisy[i] = static_cast<std::int16_t>(std::clamp(block[i] + noise, -32768, 32767));
        }
        block = std::span<const std::int16_t>(noisy.data(), block.size());
    }
    if (grammar_ && model_->decoderSettings().hearAgain != 0) {
        heard_.insert(heard_.end(), block.begin(), block.end());
    }
    if (cmnPending_) {
        cmnHeld_.insert(cmnHeld_.end(), block.begin(), block.end());
        const auto window = static_cast<std::size_t>(model_->decoderSettings().cmnWindowMs) *
                            EndPointer::kBlockSamples / EndPointer::kBlockMs;
        if (cmnHeld_.size() >= window) {
            normaliseHeldAudio();
        }
        return;
    }
    if (warp_ != nullptr) {
        hearAtWarp(block);
        return;
    }
    decoder_->process(block);
    if (phoneLoop_) {
        phoneLoop_->process(block);
    }
}

void Recognizer::hearAtWarp(std::span<const std::int16_t> samples) {
    cepstra_.values.clear();
    warp_->process(samples, cepstra_);
    scaleCepstra(cepstra_);
    decoder_->processCepstra(cepstra_);
    phoneLoop_->processCepstra(cepstra_);
}

std::vector<float> Recognizer::utteranceMean(const std::vector<double>& sum, int frames) const {
    std::vector<float> mean = decoder_->initialCepstralMean();
    const double prior = model_->decoderSettings().cmnPriorFrames;
    for (std::size_t i = 0; i < mean.size() && i < sum.size() && frames + prior > 0; ++i) {
        mean[i] = static_cast<float>((mean[i] * prior + sum[i]) / (prior + frames));
    }
    return mean;
}

void Recognizer::warpHeldAudio() {
    // Each warp's cepstra of the held audio, its mean, and how well the phone loop fits them:
    // the best fit any phone string has is the fairest measure of how like the acoustic
    // model's speakers the reader sounds at that warp (the same frames at every warp, so whole
    // scores compare as scores per frame do).
    struct Trial {
        Cepstra cepstra;
        std::vector<float> mean;
        double score = 0.0;
        bool scored = false;  // the phone loop found a path through it
    };
    std::vector<Trial> trials(warps_.size());
    std::size_t best = 0;
    std::string scores;
    for (std::size_t k = 0; k < warps_.size(); ++k) {
        Trial& trial = trials[k];
        warps_[k]->process(cmnHeld_, trial.cepstra);
        const Cepstra& cep = trial.cepstra;
        trial.mean = cepstraMean(cep);
        if (cep.frames() == 0) {
            continue;
        }
        phoneLoop_->startUtterance();
        phoneLoop_->setCepstralMean(trial.mean);
        phoneLoop_->processCepstra(cep);
        phoneLoop_->endUtterance();
        const DecodedPath path = phoneLoop_->bestPath();
        if (path.words.empty()) {
            continue;
        }
        trial.score = path.logScore / cep.frames();
        trial.scored = true;
        if (!trials[best].scored || trial.score > trials[best].score) {
            best = k;
        }
        scores += ' ' + std::to_string(warps_[k]->factor()) + ':' + std::to_string(trial.score);
    }
    if (!trials[best].scored) {
        // Nothing to judge by: the warp nearest none.
        for (std::size_t k = 0; k < warps_.size(); ++k) {
            if (std::abs(warps_[k]->factor() - 1.0) < std::abs(warps_[best]->factor() - 1.0)) {
                best = k;
            }
        }
    }
    const Trial& chosen = trials[best];
    logDetail("frequency warp " + std::to_string(warps_[best]->factor()) +
              " (phone loop per frame" + scores + ")");
    hearWarped(*warps_[best], chosen.cepstra, chosen.mean);
}

void Recognizer::warpHighVoice() {
    const double pitch = medianPitch(cmnHeld_);
    const bool high = pitch >= model_->decoderSettings().highVoicePitch;
    WarpedFrontEnd& warp = *warps_.front();
    logDetail("pitch " + std::to_string(pitch) + " Hz, frequency warp " +
              std::to_string(high ? warp.factor() : 1.0));
    if (!high) {
        warpFactor_ = 1.0;
        phoneLoop_->startUtterance();
        hearHeldAudio();
        return;
    }
    Cepstra cepstra;
    warp.process(cmnHeld_, cepstra);
    hearWarped(warp, cepstra, cepstraMean(cepstra));
}

std::vector<float> Recognizer::cepstraMean(const Cepstra& cepstra) const {
    std::vector<double> sum(static_cast<std::size_t>(cepstra.width), 0.0);
    for (std::size_t i = 0; i < cepstra.values.size(); ++i) {
        sum[i % sum.size()] += cepstra.values[i];
    }
    return utteranceMean(sum, cepstra.frames());
}

void Recognizer::measureVariances(const Cepstra& cepstra, const std::vector<float>& mean) {
    cvnScale_.clear();
    const DecoderSettings& settings = model_->decoderSettings();
    const std::vector<double>& target = settings.cvnVariances;
    if (target.empty() || static_cast<std::size_t>(cepstra.width) != target.size() ||
        mean.size() != target.size()) {
        return;
    }
    // Like the mean, the variances of a short start are mixed with what a reader has on average.
    const double prior = settings.cmnPriorFrames;
    std::vector<double> sum(target.size(), 0.0);
    for (std::size_t i = 0; i < cepstra.values.size(); ++i) {
        const double d = cepstra.values[i] - mean[i % sum.size()];
        sum[i % sum.size()] += d * d;
    }
    const double frames = cepstra.frames();
    if (frames + prior <= 0) {
        return;
    }
    const double perFrame = 1.0 / std::max(frames, 1.0);
    if (logLevel() > 1) {
        std::string measured;
        for (const double d : sum) {
            measured += ' ' + std::to_string(d * perFrame);
        }
        logDetail("cepstral variances" + measured);
    }
    // The swing: the mean variance of the cepstra after the first (the level's).
    if (sum.size() > 1) {
        cepstralSwing_ = std::accumulate(sum.begin() + 1, sum.end(), 0.0) * perFrame /
                         static_cast<double>(sum.size() - 1);
    }
    if (settings.cvnMaxFall > 0 && toneMeter_.sharpestFall() >= settings.cvnMaxFall) {
        logDetail("heard dry: cepstra not scaled");
        return;
    }
    cvnMean_ = mean;
    cvnScale_.resize(target.size());
    for (std::size_t k = 0; k < target.size(); ++k) {
        const double variance = (target[k] * prior + sum[k]) / (prior + frames);
        cvnScale_[k] = variance > 0 ? static_cast<float>(std::pow(
                                          target[k] / variance, settings.cvnStrength / 2))
                                    : 1.0F;
    }
}

void Recognizer::scaleCepstra(Cepstra& cepstra) const {
    if (cvnScale_.empty() || static_cast<std::size_t>(cepstra.width) != cvnScale_.size()) {
        return;
    }
    for (std::size_t i = 0; i < cepstra.values.size(); ++i) {
        const std::size_t k = i % cvnScale_.size();
        cepstra.values[i] = cvnMean_[k] + (cepstra.values[i] - cvnMean_[k]) * cvnScale_[k];
    }
}

void Recognizer::hearWarped(WarpedFrontEnd& warp, const Cepstra& cepstra,
                            const std::vector<float>& mean) {
    warp_ = &warp;
    warpFactor_ = warp.factor();
    measureVariances(cepstra, mean);
    Cepstra scaled = cepstra;
    scaleCepstra(scaled);
    decoder_->setCepstralMean(mean);
    decoder_->processCepstra(scaled);
    if (!phoneLoop_->inUtterance()) {
        phoneLoop_->startUtterance();
    }
    phoneLoop_->setCepstralMean(mean);
    phoneLoop_->processCepstra(scaled);
}

void Recognizer::normaliseHeldAudio() {
    cmnPending_ = false;
    if (warps_.empty()) {
        hearHeldAudio();
    } else if (model_->decoderSettings().highVoicePitch > 0) {
        warpHighVoice();
    } else {
        warpHeldAudio();
    }
    cmnHeld_.clear();
}

void Recognizer::hearHeldAudio() {
    if (plain_ && phoneLoop_ && (model_->decoderSettings().hearAgain == 0 || heardAgain_)) {
        // Heard as cepstra, so that they can be scaled.
        Cepstra cepstra;
        plain_->process(cmnHeld_, cepstra);
        hearWarped(*plain_, cepstra, cepstraMean(cepstra));
        return;
    }
    const auto [sum, frames] = decoder_->cepstralSum(cmnHeld_);
    const std::vector<float> mean = utteranceMean(sum, frames);
    decoder_->setCepstralMean(mean);
    decoder_->process(cmnHeld_);
    if (phoneLoop_) {
        phoneLoop_->setCepstralMean(mean);
        phoneLoop_->process(cmnHeld_);
    }
}

std::string Recognizer::rejectedText() const {
    return grammar_ && grammar_->listsUnknown ? std::string(kUnknownWord) : std::string();
}

bool Recognizer::heardDry() const {
    const DecoderSettings& settings = model_->decoderSettings();
    return settings.dryFall > 0 && toneMeter_.sharpestFall() >= settings.dryFall;
}

std::string Recognizer::toneReason() const {
    const DecoderSettings& settings = model_->decoderSettings();
    if (settings.maxPeakShare > 0) {
        const double share = toneMeter_.peakShare();
        if (share > settings.maxPeakShare) {
            return "a tone, not speech: " + std::to_string(share) + " of its energy in one peak";
        }
    }
    if (settings.maxSteadyPeakShare > 0) {
        const double share = toneMeter_.steadyPeakShare();
        if (share > settings.maxSteadyPeakShare) {
            return "a tone, not speech: three quarters of its loud frames hold " +
                   std::to_string(share) + " of their energy in one peak";
        }
    }
    if (settings.maxHighPeakShare > 0) {
        const double share = toneMeter_.highPeakShare();
        if (share > settings.maxHighPeakShare) {
            return "a tone, not speech: its loudest frames hold " + std::to_string(share) +
                   " of their energy in one peak above 1 kHz";
        }
    }
    return {};
}

Recognizer::Fit Recognizer::measureFit(const RejectionThresholds& limits) const {
    // The phrase must fit nearly as well as the best phone string: per frame of its words, its
    // fit (phraseFit) may fall short of the phone loop's by at most min-margin, and its worst
    // word's acoustic score by at most min-word-margin. How well the phone loop itself fits says
    // how clear the audio is: in clean speech it fits sharply and every margin widens, in noise
    // all paths fit alike; margin-clarity moves the threshold with it.
    Fit fit;
    fit.phrase = decoder_->segments();
    fit.loop = phoneLoop_->segments();
    fit.frames = wordFrames(fit.phrase);
    fit.phraseScore = phraseFit(fit.phrase, decoder_->garbagePhoneScore());
    fit.loopScore = phoneLoop_->bestPath().logScore;
    const double loopPerFrame = fit.loopScore / fit.frames;
    fit.margin = fit.phraseScore / fit.frames - loopPerFrame;
    fit.allowed = limits.minMargin + limits.marginClarity * loopPerFrame;
    fit.wordMargin = worstWordMargin(fit.phrase, fit.loop);
    return fit;
}

std::vector<Alternative> Recognizer::grammarAlternatives() const {
    const DecoderSettings& settings = model_->decoderSettings();
    const DecodedPath best = decoder_->bestPath();
    // Rejection phones spell no phrase, and neither does a path the decoder could not bring to
    // the grammar's end (it then offers its best partial path, which must never be heard as a
    // fragment of a phrase).
    const std::string bestText = spelled(best, settings.maxGarbagePhones);
    bool rejected = !phraseTexts_.contains(bestText);

    // A reader heard dry is judged by thresholds of its own: reverberation and noise make any
    // speech fit some phrase more easily, so the room's thresholds are the stricter.
    const bool dry = heardDry();
    const RejectionThresholds& limits = heardAgain_ ? settings.againThresholds
                                        : dry       ? settings.dryThresholds
                                                    : settings.thresholds;
    const Fit fit = measureFit(limits);
    if (!fit.passes(limits)) {
        rejected = true;
    }
    // A pure tone, steady or gliding, is no reader, however well some phrase fits it.
    std::string notReader = toneReason();
    // A knock, a clap, a breath or a hiss barely changes the shape of its spectrum, where a
    // reader's vowels and consonants swing every cepstrum widely.
    if (settings.minCepstralSwing > 0 && notReader.empty() && cepstralSwing_ >= 0 &&
        cepstralSwing_ < settings.minCepstralSwing) {
        notReader = "no reader: its cepstra swing " + std::to_string(cepstralSwing_);
    }
    const bool tone = !notReader.empty();
    if (tone) {
        logDetail(notReader);
    }
    rejected = rejected || tone;
    if (heardAgain_ && settings.againAgrees != 0 && bestText != firstBest_) {
        rejected = true;
        logDetail("heard again as another phrase than at first: " + firstBest_);
    }
    if (!bestText.empty() && !phraseTexts_.contains(bestText)) {
        logDetail("best path spells no phrase: " + bestText);
    }
    // (Only a phrase is named here: tune-thresholds.py reads a named path as one the margins
    // alone decide.)
    const std::string named = phraseTexts_.contains(bestText) && !tone ? bestText : std::string();
    logDetail("best path: " + named + ", margin " + std::to_string(fit.margin) + " of " +
              std::to_string(fit.allowed) + ", worst word " + std::to_string(fit.wordMargin));
    if (logLevel() > 1) {
        // What the margins are made of, for re-tuning them from logs.
        logDetail("fit: word frames " + std::to_string(fit.frames) + ", phrase " +
                  std::to_string(fit.phraseScore) + ", phone loop " +
                  std::to_string(fit.loopScore));
        if (usesToneMeter(settings)) {
            logDetail("tone: peak share " + std::to_string(toneMeter_.peakShare()) + ", steady " +
                      std::to_string(toneMeter_.steadyPeakShare()) + ", high " +
                      std::to_string(toneMeter_.highPeakShare()));
            logDetail("fall: " + std::to_string(toneMeter_.sharpestFall()) + " dB" +
                      (dry ? ", dry" : ""));
        }
        std::string heard = "phone loop:";
        for (const auto& segment : fit.loop) {
            heard += ' ' + segment.word;
        }
        heard += "; phrase path:";
        for (const auto& segment : fit.phrase) {
            heard += ' ' + segment.word + '@' + std::to_string(segment.startFrame);
            if (!segment.filler && !isGarbage(segment.word)) {
                const double loop = loopScore(fit.loop, segment.startFrame, segment.endFrame);
                heard += '(' +
                         std::to_string((segment.acoustic - loop) /
                                        (segment.endFrame - segment.startFrame + 1)) +
                         ')';
            }
        }
        logDetail(heard);
    }

    // Speech that no phrase fits is rejected on the fit alone: building the lattice costs about
    // as much as decoding a fifth of the utterance, and nothing in it could change the answer.
    // (At log level 2 it is built anyway, so that the thresholds can be searched from the log.)
    if (rejected && logLevel() <= 1) {
        return {{rejectedText(), 1.0}};
    }
    std::vector<DecodedPath> paths = decoder_->lattice(settings.nbestPaths);
    paths.insert(paths.begin(), best);
    const auto ranked = shares(paths, settings.confidenceScale, &phraseTexts_,
                               settings.maxGarbagePhones, rejectedText());
    double bestShare = 0.0;
    for (const auto& [text, share] : ranked) {
        if (text == bestText) {
            bestShare = share;
        }
    }
    // The lattice's support only decides phrases that fit about as well as the threshold: one
    // that fits clearly better stands on its fit, since the lattice of a phrase with many
    // pronunciations fills with paths that end early and would outweigh it.
    const bool clear = fit.clear(limits);
    logDetail("share " + std::to_string(bestShare) + (clear ? ", clear fit" : ""));
    if (rejected) {
        return {{rejectedText(), 1.0}};
    }
    if (!clear && bestShare < limits.minConfidence) {
        return {{rejectedText(), 1.0 - bestShare}};
    }
    std::vector<Alternative> alternatives{{bestText, bestShare}};
    for (const auto& [text, share] : ranked) {
        if (text != bestText && text != rejectedText() && share >= settings.altConfidence) {
            alternatives.push_back({text, share});
        }
    }
    std::stable_sort(alternatives.begin() + 1, alternatives.end(), byConfidence);
    return alternatives;
}

std::vector<Alternative> Recognizer::englishAlternatives() const {
    const DecoderSettings& settings = model_->decoderSettings();
    const DecodedPath best = decoder_->bestPath();
    std::vector<DecodedPath> paths = decoder_->lattice(settings.nbestPaths);
    paths.insert(paths.begin(), best);
    const auto ranked = shares(paths, settings.confidenceScale, nullptr, 0, {});
    std::vector<Alternative> alternatives;
    for (const auto& [text, share] : ranked) {
        alternatives.push_back({text, share});
    }
    std::stable_sort(alternatives.begin() + 1, alternatives.end(), byConfidence);
    return alternatives;
}

void Recognizer::endUtterance() {
    if (cmnPending_) {
        normaliseHeldAudio();
    }
    if (warp_ != nullptr) {
        const std::vector<std::int16_t> last = warp_->endUtterance();
        decoder_->process(last);
        phoneLoop_->process(last);
        warp_ = nullptr;
    }
    decoder_->endUtterance();
    if (phoneLoop_) {
        phoneLoop_->endUtterance();
    }
}

void Recognizer::hearAgain() {
    heardAgain_ = true;
    logDetail("heard again, scaled");
    const std::span<const std::int16_t> heard(heard_);
    const auto window = static_cast<std::size_t>(model_->decoderSettings().cmnWindowMs) *
                        EndPointer::kBlockSamples / EndPointer::kBlockMs;
    const auto held = heard.first(std::min(window, heard.size()));
    plain_->startUtterance();
    decoder_->startUtterance();
    phoneLoop_->startUtterance();
    Cepstra cepstra;
    plain_->process(held, cepstra);
    hearWarped(*plain_, cepstra, cepstraMean(cepstra));
    hearAtWarp(heard.subspan(held.size()));
    endUtterance();
}

void Recognizer::completeUtterance() {
    endUtterance();
    std::vector<Alternative> alternatives =
        grammar_ ? grammarAlternatives() : englishAlternatives();
    // Word times of the hearing whose answer stands.
    const auto wordTimes = [&] {
        std::vector<WordTime> words;
        if (!words_ || alternatives.empty() || alternatives.front().text == rejectedText()) {
            return words;
        }
        constexpr double kFrameSeconds = 0.01;
        const double offset = static_cast<double>(utteranceStartBlock_) * kFrameSeconds;
        for (const auto& word : decoder_->bestWords()) {
            words.push_back({word.word, offset + word.startFrame * kFrameSeconds,
                             offset + (word.endFrame + 1) * kFrameSeconds, word.confidence});
        }
        return words;
    };
    std::vector<WordTime> words = wordTimes();
    const DecoderSettings& settings = model_->decoderSettings();
    // (A tone is one however it is heard: the tone meter hears the audio as it is.)
    if (grammar_ && settings.hearAgain != 0 && !heardDry() && toneReason().empty()) {
        const bool rejected = alternatives.empty() || alternatives.front().text == rejectedText();
        // (At log level 2 every such utterance is heard again, so that the again thresholds
        // can be searched from the log; the first hearing's answer stands where it accepted.)
        firstBest_ = spelled(decoder_->bestPath(), settings.maxGarbagePhones);
        // With again-agrees, a first hearing whose best path spells no phrase leaves the second
        // nothing it could be heard as.
        const bool couldAgree = settings.againAgrees == 0 || phraseTexts_.contains(firstBest_);
        if ((rejected && couldAgree) || logLevel() > 1) {
            hearAgain();
            std::vector<Alternative> again = grammarAlternatives();
            if (rejected) {
                alternatives = std::move(again);
                words = wordTimes();
            }
        }
    }
    completed_.push_back(resultJson(alternatives, maxAlternatives_, words_, words));
    logDetail("utterance: " + completed_.back());
}

const char* Recognizer::result() {
    if (completed_.empty()) {
        returned_ = resultJson({{"", 1.0}}, maxAlternatives_, words_, {});
    } else {
        returned_ = std::move(completed_.front());
        completed_.pop_front();
    }
    return returned_.c_str();
}

const char* Recognizer::partialResult() {
    std::string text;
    if (decoder_->inUtterance()) {
        const auto words = decoder_->partialWords();
        // A guess that runs through the rejection loop is no phrase yet; say nothing of it.
        if (std::none_of(words.begin(), words.end(), isGarbage)) {
            text = Grammar::text(words);
        }
    }
    returned_ = partialJson(text);
    return returned_.c_str();
}

const char* Recognizer::finalResult() {
    if (decoder_->inUtterance()) {
        endPointer_.reset();
        completeUtterance();
    }
    return result();
}

void Recognizer::reset() {
    if (decoder_->inUtterance()) {
        endUtterance();
    }
    endPointer_.reset();
    carry_.clear();
    recent_.clear();
    quiet_.clear();
    heard_.clear();
    completed_.clear();
    pendingByte.reset();
}

}  // namespace samerti::asr
