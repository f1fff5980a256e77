#include "speech-backend/src/Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>

#include "speech-backend/src/BackendLog.h"

namespace samerti::asr {
namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Silence, breath and noise; the rejection phones (marked kGarbageMark) are kept as words.
bool isFiller(std::string_view word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

struct FsgDeleter {
    void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};

}  // namespace

std::unique_ptr<Decoder> Decoder::create(const Files& files, const DecoderSettings& settings,
                                         std::string& error) {
    routeDecoderLog();
    const std::string hmm = files.acousticModel.string();
    const std::string dict = files.dictionary.string();
    const std::string lm = files.languageModel.string();
    const std::string fdict = files.fillerDictionary.string();
    const std::string beam = number(settings.beam);
    const std::string wbeam = number(settings.wordBeam);
    const std::string pbeam = number(settings.phoneBeam);
    const std::string topn = std::to_string(settings.topn);
    // Our end-pointer decides what is speech, so the front end keeps every frame; the decoder
    // sees each utterance while it is spoken, so normalisation runs live.
    cmd_ln_t* config = cmd_ln_init(
        nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-samprate", "16000",
        "-remove_silence", "no", "-cmn", "live", "-beam", beam.c_str(), "-wbeam", wbeam.c_str(),
        "-pbeam", pbeam.c_str(), "-topn", topn.c_str(), "-bestpath", "yes", "-allphone_ci",
        settings.ciPhoneLoop ? "yes" : "no", nullptr);
    if (config == nullptr) {
        error = "the decoder settings were refused";
        return nullptr;
    }
    if (!lm.empty()) {
        cmd_ln_set_str_r(config, "-lm", lm.c_str());
    }
    if (!fdict.empty()) {
        // Every filler but silence costs garbage-phone: the rejection phones, and noise with them.
        cmd_ln_set_str_r(config, "-fdict", fdict.c_str());
        cmd_ln_set_float_r(config, "-fillprob", settings.garbagePhone);
    }
    ps_decoder_t* ps = ps_init(config);
    cmd_ln_free_r(config);
    if (ps == nullptr) {
        error = "the acoustic model in " + hmm + " or the dictionary " + dict +
                (lm.empty() ? std::string() : " or the language model " + lm) +
                " could not be loaded";
        return nullptr;
    }
    std::unique_ptr<Decoder> decoder(new Decoder());
    decoder->ps_ = ps;
    decoder->settings_ = settings;
    if (feat_t* feat = ps_get_feat(ps); feat != nullptr && feat->cmn_struct != nullptr) {
        decoder->initialMean_.resize(static_cast<std::size_t>(feat->cmn_struct->veclen));
        cmn_live_get(feat->cmn_struct, decoder->initialMean_.data());
    }
    return decoder;
}

Decoder::~Decoder() {
    if (frontEnd_ != nullptr) {
        fe_free(frontEnd_);
    }
    if (ps_ != nullptr) {
        // ps_free does not release what an utterance in progress holds (the grammar search's
        // list of active nodes), so a recogniser freed while the reader is speaking ends it first.
        if (inUtterance_) {
            ps_end_utt(ps_);
        }
        ps_free(ps_);
    }
}

std::pair<std::vector<double>, int> Decoder::cepstralSum(std::span<const std::int16_t> samples) {
    std::vector<double> sum(initialMean_.size(), 0.0);
    if (frontEnd_ == nullptr) {
        // The front end takes a reference of its own to the decoder's configuration (retaining
        // it here as well leaked the configuration with every recogniser).
        frontEnd_ = fe_init_auto_r(ps_get_config(ps_));
    }
    if (frontEnd_ == nullptr || sum.empty() ||
        fe_get_output_size(frontEnd_) != static_cast<int>(sum.size())) {
        return {sum, 0};
    }
    const int16* data = samples.data();
    std::size_t left = samples.size();
    int32 frames = 0;
    fe_start_utt(frontEnd_);
    fe_process_frames(frontEnd_, &data, &left, nullptr, &frames, nullptr);
    int count = 0;
    if (frames > 0) {
        auto** cepstra = static_cast<mfcc_t**>(
            ckd_calloc_2d(static_cast<std::size_t>(frames), sum.size(), sizeof(mfcc_t)));
        fe_process_frames(frontEnd_, &data, &left, cepstra, &frames, nullptr);
        for (int f = 0; f < frames; ++f) {
            for (std::size_t i = 0; i < sum.size(); ++i) {
                sum[i] += cepstra[f][i];
            }
        }
        count = frames;
        ckd_free_2d(cepstra);
    }
    std::vector<mfcc_t> tail(sum.size());
    int32 last = 0;
    fe_end_utt(frontEnd_, tail.data(), &last);
    return {sum, count};
}

void Decoder::setCepstralMean(const std::vector<float>& mean) {
    feat_t* feat = ps_get_feat(ps_);
    if (feat != nullptr && feat->cmn_struct != nullptr &&
        mean.size() == static_cast<std::size_t>(feat->cmn_struct->veclen)) {
        cmn_live_set(feat->cmn_struct, mean.data());
    }
}

void Decoder::processCepstra(const Cepstra& cepstra) {
    const int frames = cepstra.frames();
    if (frames <= 0) {
        return;
    }
    // The decoder normalises the cepstra it is given in place, so it hears a copy: both
    // decoders hear the same frames.
    const auto width = static_cast<std::size_t>(cepstra.width);
    scratch_ = cepstra.values;
    std::vector<mfcc_t*> rows(static_cast<std::size_t>(frames));
    for (std::size_t f = 0; f < rows.size(); ++f) {
        rows[f] = scratch_.data() + f * width;
    }
    ps_process_cep(ps_, rows.data(), frames, FALSE, FALSE);
}

std::unique_ptr<WarpedFrontEnd> WarpedFrontEnd::create(const Decoder& like, const std::string& type,
                                                       double factor, std::string& error) {
    static_assert(sizeof(mfcc_t) == sizeof(float), "the front end computes in floating point");
    // The front end's settings as the decoder's (the acoustic model's feat.params among them),
    // with the warp on top.
    cmd_ln_t* from = ps_get_config(like.ps_);
    cmd_ln_t* config = cmd_ln_init(nullptr, fe_get_args(), FALSE, nullptr);
    if (config == nullptr) {
        error = "the front end settings were refused";
        return nullptr;
    }
    for (const arg_t* arg = fe_get_args(); arg->name != nullptr; ++arg) {
        if (!cmd_ln_exists_r(from, arg->name)) {
            continue;
        }
        if ((arg->type & ARG_STRING) != 0) {
            if (const char* value = cmd_ln_str_r(from, arg->name); value != nullptr) {
                cmd_ln_set_str_r(config, arg->name, value);
            }
        } else if ((arg->type & (ARG_INTEGER | ARG_BOOLEAN)) != 0) {
            cmd_ln_set_int_r(config, arg->name, cmd_ln_int_r(from, arg->name));
        } else if ((arg->type & ARG_FLOATING) != 0) {
            cmd_ln_set_float_r(config, arg->name, cmd_ln_float_r(from, arg->name));
        }
    }
    const std::string params = number(factor);
    const bool resample = type == "resample";
    // A factor of 1 is the front end as it is (the warp's own arithmetic moves the filters a
    // little even then).
    if (!resample && factor != 1.0) {
        cmd_ln_set_str_r(config, "-warp_type", type.c_str());
        cmd_ln_set_str_r(config, "-warp_params", params.c_str());
    }
    fe_t* fe = fe_init_auto_r(config);
    cmd_ln_free_r(config);  // the front end holds a reference of its own
    if (fe == nullptr) {
        error = "the front end refused the frequency warp " + type + " " + params;
        return nullptr;
    }
    std::unique_ptr<WarpedFrontEnd> made(new WarpedFrontEnd());
    made->fe_ = fe;
    made->factor_ = factor;
    if (resample) {
        made->resampler_ = std::make_unique<Resampler>(factor);
    }
    made->width_ = fe_get_output_size(fe);
    made->shift_ = static_cast<int>(
        std::lround(cmd_ln_float_r(from, "-samprate") / cmd_ln_int_r(from, "-frate")));
    return made;
}

WarpedFrontEnd::~WarpedFrontEnd() {
    if (fe_ != nullptr) {
        fe_free(fe_);
    }
}

void WarpedFrontEnd::startUtterance() {
    fe_start_utt(fe_);
    if (resampler_) {
        resampler_->reset();
    }
    samples_ = 0;
    frames_ = 0;
    pending_.clear();
}

void WarpedFrontEnd::process(std::span<const std::int16_t> samples, Cepstra& out) {
    if (resampler_) {
        resampled_.clear();
        resampler_->push(samples, resampled_);
        samples = resampled_;
    }
    out.width = width_;
    const auto width = static_cast<std::size_t>(width_);
    const int16* data = samples.data();
    std::size_t left = samples.size();
    do {
        int32 frames = 0;
        fe_process_frames(fe_, &data, &left, nullptr, &frames, nullptr);  // how many it will make
        // Room for one frame at least, so that samples short of a frame are taken and kept.
        const auto room = static_cast<std::size_t>(std::max(frames, 1));
        const std::size_t at = out.values.size();
        out.values.resize(at + room * width);
        std::vector<mfcc_t*> rows(room);
        for (std::size_t f = 0; f < room; ++f) {
            rows[f] = out.values.data() + at + f * width;
        }
        auto made = static_cast<int32>(room);
        const std::size_t before = left;
        fe_process_frames(fe_, &data, &left, rows.data(), &made, nullptr);
        made = std::max(made, 0);
        out.values.resize(at + static_cast<std::size_t>(made) * width);
        frames_ += made;
        if (left == before && made == 0) {
            break;
        }
    } while (left > 0);
    // What the next frame starts with, for endUtterance.
    samples_ += static_cast<std::int64_t>(samples.size() - left);
    pending_.insert(pending_.end(), samples.begin(),
                    samples.end() - static_cast<std::ptrdiff_t>(left));
    const auto keep = static_cast<std::size_t>(
        std::clamp<std::int64_t>(samples_ - frames_ * shift_, 0, samples_));
    if (pending_.size() > keep) {
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(keep));
    }
}

std::vector<std::int16_t> WarpedFrontEnd::endUtterance() {
    std::vector<mfcc_t> last(static_cast<std::size_t>(width_));
    int32 frames = 0;
    fe_end_utt(fe_, last.data(), &frames);
    return std::move(pending_);
}

bool Decoder::hasWord(const std::string& word) const {
    char* pron = ps_lookup_word(ps_, word.c_str());
    if (pron == nullptr) {
        return false;
    }
    ckd_free(pron);
    return true;
}

bool Decoder::setGrammar(const std::vector<std::vector<std::string>>& phrases,
                         std::vector<std::vector<std::string>> guards,
                         const std::vector<Pronunciation>& guardWords, std::string& error) {
    // The guards' own words join this decoder's dictionary only: the recitation dictionary is
    // what the recogniser can write, and a guard is never written. A word the recitation
    // dictionary has keeps its pronunciations there.
    std::set<std::string> added;
    for (const auto& [word, phones] : guardWords) {
        const std::string base = word.substr(0, word.find('('));
        if ((added.contains(base) || !hasWord(base)) &&
            ps_add_word(ps_, word.c_str(), phones.c_str(), FALSE) >= 0) {
            added.insert(base);
        }
    }
    std::erase_if(guards, [&](const std::vector<std::string>& guard) {
        return !std::all_of(guard.begin(), guard.end(),
                            [&](const std::string& word) { return hasWord(word); });
    });
    int states = 2;  // start, end
    for (const auto& phrase : phrases) {
        states += static_cast<int>(phrase.size()) - 1;
    }
    if (!guards.empty()) {
        states += 2;  // where guard phrases start and end
        for (const auto& guard : guards) {
            states += static_cast<int>(guard.size()) - 1;
        }
    }
    logmath_t* lmath = ps_get_logmath(ps_);
    const float lw = cmd_ln_float32_r(ps_get_config(ps_), "-lw");
    auto logp = [&](double p) { return static_cast<int32>(logmath_log(lmath, p) * lw); };

    std::unique_ptr<fsg_model_t, FsgDeleter> fsg(fsg_model_init("phrases", lmath, lw, states));
    constexpr int start = 0;
    constexpr int end = 1;
    fsg->start_state = start;
    fsg->final_state = end;
    int next = 2;
    const double phrasePrior = (1.0 - settings_.garbageEntry) / static_cast<double>(phrases.size());
    auto addWords = [&](const std::vector<std::string>& words, int from, int to, double prior) {
        for (std::size_t w = 0; w < words.size(); ++w) {
            const int target = (w + 1 == words.size()) ? to : next++;
            fsg_model_trans_add(fsg.get(), from, target, logp(w == 0 ? prior : 1.0),
                                fsg_model_word_add(fsg.get(), words[w].c_str()));
            from = target;
        }
    };
    for (const auto& phrase : phrases) {
        addWords(phrase, start, end, phrasePrior);
    }
    // The rejection path: no phrase at all. The decoder lets fillers loop on every state, and
    // the filler dictionary of a grammar decoder holds one filler per phone (each paying
    // garbage-phone), so this path fits any speech as a run of phones and wins whenever no
    // phrase explains the audio nearly as well.
    fsg_model_null_trans_add(fsg.get(), start, end, logp(settings_.garbageEntry));
    // Guard phrases: other prayers and verses that hold a phrase's words ("wallahu akbar",
    // "qul audzu birabbil falaq"). Spoken, they would otherwise be heard as the phrase with a
    // rejection phone or two in place of the words that differ; as paths of their own, any
    // number of them in a row, they explain such speech better and spell no phrase.
    if (!guards.empty()) {
        const int guardStart = next++;
        const int guardEnd = next++;
        const double guardPrior = phrasePrior * settings_.guardWeight;
        fsg_model_null_trans_add(fsg.get(), start, guardStart, logp(1.0));
        fsg_model_null_trans_add(fsg.get(), guardEnd, end, logp(1.0));
        fsg_model_null_trans_add(fsg.get(), guardEnd, guardStart, logp(phrasePrior));
        for (const auto& guard : guards) {
            addWords(guard, guardStart, guardEnd, guardPrior);
        }
    }
    glist_free(fsg_model_null_trans_closure(fsg.get(), nullptr));

    if (ps_set_fsg(ps_, "phrases", fsg.get()) < 0 || ps_set_search(ps_, "phrases") < 0) {
        error = "the decoder refused the grammar";
        return false;
    }
    return true;
}

bool Decoder::setPhoneLoop(std::string& error) {
    if (ps_set_allphone(ps_, "phones", nullptr) < 0 || ps_set_search(ps_, "phones") < 0) {
        error = "the decoder refused the phone loop";
        return false;
    }
    return true;
}

std::vector<Segment> Decoder::segments() const {
    std::vector<Segment> result;
    logmath_t* lmath = ps_get_logmath(ps_);
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg != nullptr; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        Segment segment;
        segment.word = word != nullptr ? word : "";
        segment.filler = isFiller(segment.word) || segment.word == "SIL";
        ps_seg_frames(seg, &segment.startFrame, &segment.endFrame);
        int32 ascr = 0;
        int32 lscr = 0;
        int32 lback = 0;
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        segment.acoustic = logmath_log_to_ln(lmath, ascr);
        result.push_back(std::move(segment));
    }
    return result;
}

void Decoder::startUtterance() {
    ps_start_utt(ps_);
    inUtterance_ = true;
}

void Decoder::process(std::span<const std::int16_t> samples) {
    ps_process_raw(ps_, samples.data(), samples.size(), FALSE, FALSE);
}

void Decoder::endUtterance() {
    ps_end_utt(ps_);
    inUtterance_ = false;
}

std::vector<std::string> Decoder::splitWords(const char* text) const {
    std::vector<std::string> words;
    if (text == nullptr) {
        return words;
    }
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        if (!isFiller(word)) {
            words.emplace_back(word);
        }
        if (space == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(space + 1);
    }
    return words;
}

namespace {

// The words of a path: fillers left out, rejection phones kept.
std::vector<std::string> segmentWords(ps_seg_t* seg) {
    std::vector<std::string> words;
    for (; seg != nullptr; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        if (word != nullptr && !isFiller(word)) {
            words.emplace_back(word);
            if (const auto paren = words.back().find('('); paren != std::string::npos) {
                words.back().resize(paren);  // "rahim(2)": an alternative pronunciation
            }
        }
    }
    return words;
}

}  // namespace

Decoder::PartialPath Decoder::partialPath() const {
    PartialPath partial;
    partial.words = segmentWords(ps_seg_iter(ps_));
    int lastWordEnd = -1;
    int end = -1;
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg != nullptr; seg = ps_seg_next(seg)) {
        int start = 0;
        ps_seg_frames(seg, &start, &end);
        if (const char* word = ps_seg_word(seg); word != nullptr && !isFiller(word)) {
            lastWordEnd = end;
        }
    }
    if (lastWordEnd >= 0) {
        partial.trailingFrames = end - lastWordEnd;
    }
    return partial;
}

DecodedPath Decoder::bestPath() const {
    int32 score = 0;
    ps_get_hyp(ps_, &score);
    DecodedPath path;
    path.words = segmentWords(ps_seg_iter(ps_));
    path.logScore = logmath_log_to_ln(ps_get_logmath(ps_), score);
    return path;
}

double Decoder::garbagePhoneScore() const {
    // The search keeps its scores this many bits below the log base of its logmath.
    constexpr int kScoreShift = 10;
    logmath_t* lmath = ps_get_logmath(ps_);
    const float lw = cmd_ln_float32_r(ps_get_config(ps_), "-lw");
    const auto cost = static_cast<int32>(logmath_log(lmath, settings_.garbagePhone) * lw);
    return logmath_log_to_ln(lmath, cost >> kScoreShift);
}

std::vector<DecodedPath> Decoder::lattice(int limit) const {
    std::vector<DecodedPath> paths;
    ps_nbest_t* nbest = ps_nbest(ps_);
    for (int i = 0; nbest != nullptr && i < limit; ++i) {
        int32 score = 0;
        if (ps_nbest_hyp(nbest, &score) != nullptr) {
            paths.push_back(
                {segmentWords(ps_nbest_seg(nbest)), logmath_log_to_ln(ps_get_logmath(ps_), score)});
        }
        nbest = ps_nbest_next(nbest);
    }
    if (nbest != nullptr) {
        ps_nbest_free(nbest);
    }
    return paths;
}

std::vector<DecodedWord> Decoder::bestWords() const {
    std::vector<DecodedWord> words;
    logmath_t* lmath = ps_get_logmath(ps_);
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg != nullptr; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        if (word == nullptr || isFiller(word)) {
            continue;
        }
        DecodedWord decoded;
        decoded.word = word;
        if (const auto paren = decoded.word.find('('); paren != std::string::npos) {
            decoded.word.resize(paren);  // "rahim(2)": an alternative pronunciation
        }
        ps_seg_frames(seg, &decoded.startFrame, &decoded.endFrame);
        int32 ascr = 0;
        int32 lscr = 0;
        int32 lback = 0;
        decoded.confidence = logmath_exp(lmath, ps_seg_prob(seg, &ascr, &lscr, &lback));
        words.push_back(std::move(decoded));
    }
    return words;
}

std::vector<std::string> Decoder::partialWords() const {
    int32 score = 0;
    return splitWords(ps_get_hyp(ps_, &score));
}

}  // namespace samerti::asr
