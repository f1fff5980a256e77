/*
 * Turns a model folder into a Model and then serves decoders and word lookups from it. Loading
 * runs in a fixed order: the lines of model.conf, the checks between settings, the presence of the
 * files, the manifest, the word lists, and last a first decoder with trial front ends. Each stage
 * relies on the ones before it, and the first problem ends the load with a message in `error`.
 * After loading, only the spare decoder and the flag for the English files change, each under its
 * own mutex.
 */
#include "speech-backend/src/Model.h"

#include "speech-backend/src/Grammar.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

namespace samerti::asr {
namespace {

namespace fs = std::filesystem;

// Looks at the status only: the path must exist and be of the wanted kind. The file is not opened,
// and a failed status query counts as not readable.
bool readable(const fs::path& path, bool folder) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec) {
        return false;
    }
    return folder ? fs::is_directory(status) : fs::is_regular_file(status);
}

// The whole text has to be the number, so "0.9x", "+1" and an empty text fail. from_chars ignores
// the locale, so the decimal sign is a point on every machine.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Reads a dictionary word as PocketSphinx does: the first field, with "(2)" marking a second
// pronunciation of the same word.
std::string baseWord(const std::string& line) {
    std::string word = line.substr(0, line.find_first_of(" \t"));
    // "allahu(2)" becomes "allahu". A line that starts with white space or a parenthesis gives an
    // empty word, which callers reading dictionary lines skip.
    if (const auto paren = word.find('('); paren != std::string::npos) {
        word.resize(paren);
    }
    return word;
}

// A list of frequency warps, "0.9,1,1.1" (commas or spaces between them): each within what a
// vocal tract's length plausibly moves the formants by, none twice, at most 16.
bool parseWarpFactors(const std::string& text, std::vector<double>& out) {
    // Starting afresh means a second warp-factors line replaces the first list instead of adding
    // to it. On failure the list may be partly filled, which does no harm because load then gives
    // up the model.
    out.clear();
    std::string field;
    std::istringstream fields(text);
    while (std::getline(fields, field, ',')) {
        // Each comma field is split again at white space, so "0.9, 1 1.1" gives three factors and
        // the empty field in "0.9,,1" gives none.
        std::istringstream words(field);
        for (std::string word; words >> word;) {
            double factor = 0;
            // Repeats are found by value, not spelling: "1" and "1.0" parse to the same number, so
            // the second is refused.
            if (!parseNumber(word, factor) || factor < 0.7 || factor > 1.4 ||
                std::find(out.begin(), out.end(), factor) != out.end()) {
                return false;
            }
            out.push_back(factor);
        }
    }
    // A text of nothing but commas passes the loop without a factor and is refused here.
    return !out.empty() && out.size() <= 16;
}

// The cepstral variances of cvn-variances: positive numbers, commas or spaces between them.
bool parseVariances(const std::string& text, std::vector<double>& out) {
    out.clear();
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream words(spaced);
    for (std::string word; words >> word;) {
        double variance = 0;
        // The negated comparison also refuses "nan", which from_chars accepts and which is not
        // greater than zero.
        if (!parseNumber(word, variance) || !(variance > 0) || variance > 1e6) {
            return false;
        }
        out.push_back(variance);
    }
    // This is only a rough bound. The exact count depends on the front end's width and is checked
    // at the end of load, once a decoder exists.
    return !out.empty() && out.size() <= 64;
}

}  // namespace

std::shared_ptr<Model> Model::load(const fs::path& folder, std::string& error) {
    if (!readable(folder, true)) {
        error = "model folder " + folder.string() + " does not exist or cannot be read";
        return nullptr;
    }
    const fs::path confPath = folder / "model.conf";
    std::ifstream conf(confPath);
    if (!conf) {
        error = "model folder " + folder.string() + " has no readable model.conf";
        return nullptr;
    }

    // The constructor is private, so make_shared could not reach it. The references below point
    // into this object, and an early return frees it with whatever was filled in.
    std::shared_ptr<Model> model(new Model());
    model->folder_ = folder;
    DecoderSettings& dec = model->decoder_;
    EndPointerSettings& ep = model->endPointer_;
    ModelFiles& files = model->files_;
    // Each key leads to the field it fills. Values are joined to the folder, but an absolute value
    // replaces the folder in the join; a file outside it then fails the manifest step, which lists
    // only paths inside.
    const std::map<std::string_view, fs::path*, std::less<>> paths = {
        {"acoustic-model", &files.acousticModel},
        {"english-acoustic-model", &files.englishAcousticModel},
        {"grammar-dictionary", &files.grammarDictionary},
        {"dictionary", &files.dictionary},
        {"language-model", &files.languageModel},
        {"filler-dictionary", &files.fillerDictionary},
        {"guard-phrases", &files.guardPhrases},
        {"guard-dictionary", &files.guardDictionary},
    };
    // Every tuning value with the range it must lie in.
    struct Number {
        // Each row sets exactly one of the three pointers, and that choice decides how the value
        // is stored. Both bounds are inclusive.
        double* real = nullptr;
        float* single = nullptr;
        int* whole = nullptr;
        double min;
        double max;
    };
    // A new numeric setting needs only a row here, since both known and apply look it up in this
    // table. A key absent from model.conf leaves its field at the default of its settings struct,
    // apart from the dry and again thresholds filled in after the loop.
    const std::map<std::string_view, Number, std::less<>> numbers = {
        {"beam", {&dec.beam, nullptr, nullptr, 1e-80, 1}},
        {"word-beam", {&dec.wordBeam, nullptr, nullptr, 1e-80, 1}},
        {"phone-beam", {&dec.phoneBeam, nullptr, nullptr, 1e-80, 1}},
        {"garbage-entry", {&dec.garbageEntry, nullptr, nullptr, 1e-30, 0.999}},
        {"garbage-phone", {&dec.garbagePhone, nullptr, nullptr, 1e-30, 1}},
        {"min-confidence", {&dec.thresholds.minConfidence, nullptr, nullptr, 0, 1}},
        {"min-margin", {&dec.thresholds.minMargin, nullptr, nullptr, -100, 100}},
        {"margin-clarity", {&dec.thresholds.marginClarity, nullptr, nullptr, 0, 100}},
        {"min-word-margin", {&dec.thresholds.minWordMargin, nullptr, nullptr, -100, 100}},
        {"clear-margin", {&dec.thresholds.clearMargin, nullptr, nullptr, 0, 100}},
        {"dry-fall", {&dec.dryFall, nullptr, nullptr, 0, 200}},
        {"dry-min-confidence", {&dec.dryThresholds.minConfidence, nullptr, nullptr, 0, 1}},
        {"dry-min-margin", {&dec.dryThresholds.minMargin, nullptr, nullptr, -100, 100}},
        {"dry-margin-clarity", {&dec.dryThresholds.marginClarity, nullptr, nullptr, 0, 100}},
        {"dry-min-word-margin", {&dec.dryThresholds.minWordMargin, nullptr, nullptr, -100, 100}},
        {"dry-clear-margin", {&dec.dryThresholds.clearMargin, nullptr, nullptr, 0, 100}},
        {"again-min-confidence", {&dec.againThresholds.minConfidence, nullptr, nullptr, 0, 1}},
        {"again-min-margin", {&dec.againThresholds.minMargin, nullptr, nullptr, -100, 100}},
        {"again-margin-clarity", {&dec.againThresholds.marginClarity, nullptr, nullptr, 0, 100}},
        {"again-min-word-margin",
         {&dec.againThresholds.minWordMargin, nullptr, nullptr, -100, 100}},
        {"again-clear-margin", {&dec.againThresholds.clearMargin, nullptr, nullptr, 0, 100}},
        {"high-voice-pitch", {&dec.highVoicePitch, nullptr, nullptr, 0, 1000}},
        {"high-voice-warp", {&dec.highVoiceWarp, nullptr, nullptr, 0.7, 1.4}},
        {"cvn-strength", {&dec.cvnStrength, nullptr, nullptr, 0, 1}},
        {"min-cepstral-swing", {&dec.minCepstralSwing, nullptr, nullptr, 0, 1e6}},
        {"cvn-max-fall", {&dec.cvnMaxFall, nullptr, nullptr, 0, 200}},
        {"hear-again", {nullptr, nullptr, &dec.hearAgain, 0, 1}},
        {"again-agrees", {nullptr, nullptr, &dec.againAgrees, 0, 1}},
        {"max-peak-share", {&dec.maxPeakShare, nullptr, nullptr, 0, 1}},
        {"max-steady-peak-share", {&dec.maxSteadyPeakShare, nullptr, nullptr, 0, 1}},
        {"max-high-peak-share", {&dec.maxHighPeakShare, nullptr, nullptr, 0, 1}},
        {"guard-weight", {&dec.guardWeight, nullptr, nullptr, 1e-30, 1e30}},
        {"confidence-scale", {&dec.confidenceScale, nullptr, nullptr, 1e-6, 10}},
        {"alt-confidence", {&dec.altConfidence, nullptr, nullptr, 0, 1}},
        {"nbest-paths", {nullptr, nullptr, &dec.nbestPaths, 1, 1000}},
        {"topn", {nullptr, nullptr, &dec.topn, 1, 64}},
        {"phone-loop-topn", {nullptr, nullptr, &dec.phoneLoopTopn, 1, 64}},
        {"dither", {nullptr, nullptr, &dec.dither, 0, 4096}},
        {"cmn-window-ms", {nullptr, nullptr, &dec.cmnWindowMs, 0, 10000}},
        {"cmn-prior-frames", {nullptr, nullptr, &dec.cmnPriorFrames, 0, 100000}},
        {"max-garbage-phones", {nullptr, nullptr, &dec.maxGarbagePhones, 0, 100}},
        {"onset-db", {nullptr, &ep.onsetDb, nullptr, 0, 60}},
        {"release-db", {nullptr, &ep.releaseDb, nullptr, 0, 60}},
        {"tail-db", {nullptr, &ep.tailDb, nullptr, 0, 90}},
        {"phrase-end-db", {nullptr, &ep.phraseEndDb, nullptr, 0, 90}},
        {"phrase-end-ms", {nullptr, nullptr, &ep.phraseEndMs, 0, 5000}},
        {"min-level-db", {nullptr, &ep.minLevelDb, nullptr, 0, 90}},
        {"onset-window", {nullptr, nullptr, &ep.onsetWindow, 1, 32}},
        {"onset-blocks", {nullptr, nullptr, &ep.onsetBlocks, 1, 32}},
        {"hangover-ms", {nullptr, nullptr, &ep.hangoverMs, 10, 5000}},
        {"decoded-trail-ms", {nullptr, nullptr, &ep.decodedTrailMs, 0, 5000}},
        {"min-speech-ms", {nullptr, nullptr, &ep.minSpeechMs, 0, 5000}},
        {"max-utterance-ms", {nullptr, nullptr, &ep.maxUtteranceMs, 1000, 120000}},
    };
    // Stores one value and tells whether it was acceptable. Some values are stored before they are
    // checked, which is harmless because load drops the model when this returns false.
    auto apply = [&](const std::string& key, const std::string& value) {
        if (const auto path = paths.find(key); path != paths.end()) {
            *path->second = folder / value;
            return true;
        }
        if (key == "ci-phone-loop") {
            dec.ciPhoneLoop = value == "yes";
            return value == "yes" || value == "no";
        }
        if (key == "warp-factors") {
            return parseWarpFactors(value, dec.warpFactors);
        }
        if (key == "cvn-variances") {
            return parseVariances(value, dec.cvnVariances);
        }
        if (key == "warp-type") {
            dec.warpType = value;
            return value == "piecewise_linear" || value == "inverse_linear" || value == "resample";
        }
        // The caller has already asked known, so the key is in the table; at() would throw for one
        // that is not.
        const Number& n = numbers.at(key);
        double v = 0;
        if (!parseNumber(value, v) || v < n.min || v > n.max) {
            return false;
        }
        // The range was tested on the number as written, and a whole-number setting then drops its
        // fraction: nbest-paths 2.9 is stored as 2.
        if (n.real != nullptr) {
            *n.real = v;
        } else if (n.single != nullptr) {
            *n.single = static_cast<float>(v);
        } else {
            *n.whole = static_cast<int>(v);
        }
        return true;
    };
    // Has to name each key that apply handles by itself. A key left out here is reported as
    // unknown and never reaches apply; one named here but not handled there would make at() throw.
    auto known = [&](const std::string& key) {
        return paths.contains(key) || numbers.contains(key) || key == "ci-phone-loop" ||
               key == "warp-factors" || key == "warp-type" || key == "cvn-variances";
    };

    // Remembers which keys were written, because a stored value alone cannot show whether it was
    // given or is a default.
    std::set<std::string, std::less<>> given;
    int lineNumber = 0;
    for (std::string line; std::getline(conf, line);) {
        ++lineNumber;
        // The cut comes before anything is split, so a '#' ends the line wherever it stands and no
        // value can contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream fields(line);
        std::string key;
        if (!(fields >> key)) {
            continue;
        }
        std::string value;
        // The value is the whole rest of the line, so paths and lists may hold spaces.
        // "warp-factors 0.9, 1 # two" gives the key warp-factors and, after the trim below, the
        // value "0.9, 1". The trim also takes off the '\r' of Windows line ends.
        std::getline(fields >> std::ws, value);
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        const std::string where = confPath.string() + " line " + std::to_string(lineNumber);
        if (!known(key)) {
            error = where + ": unknown setting \"" + key + "\"";
            return nullptr;
        }
        // A key may be repeated; the later line overwrites the earlier one.
        if (value.empty() || !apply(key, value)) {
            error = where + ": bad value for " + key;
            return nullptr;
        }
        given.insert(key);
    }
    // A dry or again threshold not given is the one every other utterance is judged by.
    const std::pair<std::string_view, double RejectionThresholds::*> setKeys[] = {
        {"min-margin", &RejectionThresholds::minMargin},
        {"margin-clarity", &RejectionThresholds::marginClarity},
        {"min-word-margin", &RejectionThresholds::minWordMargin},
        {"min-confidence", &RejectionThresholds::minConfidence},
        {"clear-margin", &RejectionThresholds::clearMargin},
    };
    // Runs after the whole file is read, so the order of the lines does not matter. With
    // "min-margin 2" and no dry-min-margin, the dry margin becomes 2. The copy is made even when
    // min-margin is not given either, so the defaults of the dry and again sets themselves are not
    // used.
    for (const auto& [key, member] : setKeys) {
        if (!given.contains("dry-" + std::string(key))) {
            dec.dryThresholds.*member = dec.thresholds.*member;
        }
        if (!given.contains("again-" + std::string(key))) {
            dec.againThresholds.*member = dec.thresholds.*member;
        }
    }

    // The checks from here on concern pairs of settings, so they wait until all lines are in. The
    // first that fails is the one reported.
    if (!dec.warpFactors.empty() && dec.cmnWindowMs == 0) {
        // The warp is chosen on the audio held for the cepstral mean.
        error = confPath.string() + ": warp-factors needs cmn-window-ms";
        return nullptr;
    }
    if (dec.highVoicePitch > 0 && dec.cmnWindowMs == 0) {
        // The pitch is measured on the same held audio.
        error = confPath.string() + ": high-voice-pitch needs cmn-window-ms";
        return nullptr;
    }
    if (!dec.cvnVariances.empty() && dec.cmnWindowMs == 0) {
        // The variances are measured on the audio held for the cepstral mean.
        error = confPath.string() + ": cvn-variances needs cmn-window-ms";
        return nullptr;
    }
    // A variance list that got past the check above implies that cmn-window-ms is set, so this
    // setting needs both.
    if (dec.minCepstralSwing > 0 && dec.cvnVariances.empty()) {
        error = confPath.string() + ": min-cepstral-swing needs cvn-variances";
        return nullptr;
    }
    if (dec.hearAgain != 0 &&
        (dec.cvnVariances.empty() || !dec.warpFactors.empty() || dec.highVoicePitch > 0)) {
        // The second hearing is the scaled one, of the front end as it is.
        error = confPath.string() +
                ": hear-again needs cvn-variances, and neither warp-factors nor high-voice-pitch";
        return nullptr;
    }
    // Completes a chain: again-agrees needs hear-again, which needs cvn-variances, which needs
    // cmn-window-ms.
    if (dec.againAgrees != 0 && dec.hearAgain == 0) {
        error = confPath.string() + ": again-agrees needs hear-again";
        return nullptr;
    }
    if (ep.phraseEndMs > 0 && ep.phraseEndDb <= 0) {
        // Without it every block but the loudest would count as the room's tail.
        error = confPath.string() + ": phrase-end-ms needs phrase-end-db";
        return nullptr;
    }
    if (dec.highVoicePitch > 0 && !dec.warpFactors.empty()) {
        error = confPath.string() +
                ": high-voice-pitch and warp-factors both choose each reader's warp; set one";
        return nullptr;
    }

    // Only the files a model cannot do without. The English acoustic model and the guard files may
    // be left out and are handled further down.
    const std::pair<const fs::path*, const char*> required[] = {
        {&files.acousticModel, "acoustic-model"},
        {&files.grammarDictionary, "grammar-dictionary"},
        {&files.dictionary, "dictionary"},
        {&files.languageModel, "language-model"},
        {&files.fillerDictionary, "filler-dictionary"},
    };
    for (const auto& [path, key] : required) {
        // An empty value was refused while parsing, so an empty path means that the key was not
        // given.
        if (path->empty()) {
            error = confPath.string() + " does not name its " + key;
            return nullptr;
        }
        // The address picks out the acoustic model, the one entry that must be a folder; the
        // others must be regular files.
        if (!readable(*path, path == &files.acousticModel)) {
            error = key + std::string(" ") + path->string() + " is missing or cannot be read";
            return nullptr;
        }
    }

    // With the default filled in here, later code can use this path without asking whether it was
    // set.
    if (files.englishAcousticModel.empty()) {
        files.englishAcousticModel = files.acousticModel;
    } else if (!readable(files.englishAcousticModel, true)) {
        error = "english-acoustic-model " + files.englishAcousticModel.string() +
                " is missing or cannot be read";
        return nullptr;
    }

    // PocketSphinx trusts its files: each one it will read must be listed in the manifest and
    // match it before any decoder opens it. The English dictionary and language model are read
    // only by a recogniser without grammar (and so may be its acoustic model), so their hashes
    // wait for the first of those.
    auto manifest = Manifest::read(folder);
    if (!manifest) {
        error = manifest.error();
        return nullptr;
    }
    // model.conf is included although no decoder reads it, so editing it calls for a new manifest
    // line. Its settings were parsed before this check, but a mismatch below still ends the load
    // and discards them.
    std::vector<fs::path> readByDecoders = {confPath, files.grammarDictionary,
                                            files.fillerDictionary, files.dictionary,
                                            files.languageModel};
    for (const auto& [path, key] : {std::pair{&files.guardPhrases, "guard-phrases"},
                                    {&files.guardDictionary, "guard-dictionary"}}) {
        // Leaving out a guard file is allowed, but one that is named must exist and be listed like
        // the rest.
        if (path->empty()) {
            continue;
        }
        if (!readable(*path, false)) {
            error = key + std::string(" ") + path->string() + " is missing or cannot be read";
            return nullptr;
        }
        readByDecoders.push_back(*path);
    }
    for (const auto& acoustic : {files.acousticModel, files.englishAcousticModel}) {
        std::error_code ec;
        // Every file below the folder is collected, at any depth, so a stray file that the
        // manifest lacks makes the load fail. The error_code forms keep a folder that cannot be
        // read from throwing; the error also ends the loop and is reported after it.
        for (fs::recursive_directory_iterator it(acoustic, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_directory(ec)) {
                readByDecoders.push_back(it->path());
            }
        }
        if (ec) {
            error = "acoustic model " + acoustic.string() + " cannot be listed";
            return nullptr;
        }
    }
    // This has to come before the verification, because verify says nothing about a file that has
    // no entry.
    for (const auto& file : readByDecoders) {
        if (!manifest->lists(file)) {
            error = "model file " + file.string() + " is not listed in " + Manifest::kFileName;
            return nullptr;
        }
    }
    // The first row compares the sizes of the whole folder, which is quick and finds truncated
    // files before any hashing. The other rows hash what load and grammar recognition read.
    for (const auto& [checked, sizesOnly] : {std::pair{folder, true},
                                             {confPath, false},
                                             {files.acousticModel, false},
                                             {files.grammarDictionary, false},
                                             {files.fillerDictionary, false},
                                             {files.guardPhrases, false},
                                             {files.guardDictionary, false}}) {
        if (checked.empty()) {
            continue;
        }
        if (auto verified = manifest->verify(checked, sizesOnly); !verified) {
            error = verified.error();
            return nullptr;
        }
    }
    // Kept for englishDecoder, which uses it without a test: load is the only maker of a Model and
    // returns none before this is set.
    model->manifest_ = std::move(*manifest);

    std::ifstream dict(files.grammarDictionary);
    for (std::string line; std::getline(dict, line);) {
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        const std::string word = baseWord(line);
        if (word.empty()) {
            continue;
        }
        // A new word starts at 0 and is then counted, so the lines "ahad" and "ahad(2)" give one
        // entry with the count 2. Only the first of them adds to the order, which keeps each
        // word's position there unique for findWord.
        auto [it, added] = model->grammarWords_.emplace(word, 0);
        ++it->second;
        if (added) {
            model->grammarWordOrder_.push_back(word);
        }
    }
    if (model->grammarWords_.empty()) {
        error = "grammar-dictionary " + files.grammarDictionary.string() + " holds no words";
        return nullptr;
    }

    if (!files.guardPhrases.empty()) {
        // The text goes to the parser unchanged. parseGuardPhrases accepts any text, so there is
        // no failure to handle here.
        std::ifstream guards(files.guardPhrases, std::ios::binary);
        std::ostringstream text;
        text << guards.rdbuf();
        model->guardPhrases_ = parseGuardPhrases(text.str());
    }
    if (!files.guardDictionary.empty()) {
        std::ifstream guardDict(files.guardDictionary);
        for (std::string line; std::getline(guardDict, line);) {
            std::istringstream fields(line);
            std::string word;
            std::string phones;
            // Comment lines and words without phones are skipped rather than refused. The rest of
            // the line after the word is kept as its phones.
            if (!(fields >> word) || word.front() == ';' || word.front() == '#' ||
                !std::getline(fields >> std::ws, phones) || phones.empty()) {
                continue;
            }
            // The set takes the bare word, while the list keeps the spelling with its "(2)". The
            // insert must come first, since the next line moves the word away.
            model->guardWordSet_.insert(baseWord(word));
            model->guardWords_.push_back({std::move(word), std::move(phones)});
        }
    }

    // Made from the same files and settings as in grammarDecoder, which hands this one out first.
    // The empty third field is the language model, which grammar recognition does without.
    model->spare_ =
        Decoder::create({files.acousticModel, files.grammarDictionary, {}, files.fillerDictionary},
                        model->decoder_, error);
    if (!model->spare_) {
        return nullptr;
    }
    // These front ends are built and dropped at once. They only prove that each warp works with
    // this acoustic model, so a bad one stops the load and not a recogniser later.
    for (const double factor : dec.warpFactors) {
        if (!WarpedFrontEnd::create(*model->spare_, dec.warpType, factor, error)) {
            return nullptr;
        }
    }
    if (dec.highVoicePitch > 0 &&
        !WarpedFrontEnd::create(*model->spare_, "resample", dec.highVoiceWarp, error)) {
        return nullptr;
    }
    // An unwarped front end is made just to learn its width, because there must be one variance
    // per cepstrum. Twelve variances for a width of 13 are refused.
    if (!dec.cvnVariances.empty()) {
        const auto plain = WarpedFrontEnd::create(*model->spare_, "piecewise_linear", 1.0, error);
        if (!plain) {
            return nullptr;
        }
        if (static_cast<int>(dec.cvnVariances.size()) != plain->width()) {
            error = confPath.string() + ": cvn-variances lists " +
                    std::to_string(dec.cvnVariances.size()) + " variances for " +
                    std::to_string(plain->width()) + " cepstra";
            return nullptr;
        }
    }
    return model;
}

// Words are stored without their "(2)", so the caller must pass the bare word; "ahad(2)" would
// give 0.
int Model::grammarPronunciations(const std::string& word) const {
    const auto it = grammarWords_.find(word);
    return it == grammarWords_.end() ? 0 : it->second;
}

bool Model::isGuardWord(const std::string& word) const { return guardWordSet_.contains(word); }

int Model::findWord(const std::string& word) const {
    // A grammar word's id is its position here, and this search comes first, so a word found in
    // both dictionaries gets its grammar id.
    for (std::size_t i = 0; i < grammarWordOrder_.size(); ++i) {
        if (grammarWordOrder_[i] == word) {
            return static_cast<int>(i);
        }
    }
    // The English dictionary is large and rarely asked about, so it is read on demand instead of
    // being held in memory; its words take the ids after the grammar words, in file order.
    std::ifstream dict(files_.dictionary);
    // With three grammar words and a dictionary that starts "a", "a(2)", "abbey", the word "a"
    // gets 3 and "abbey" gets 4.
    int id = static_cast<int>(grammarWordOrder_.size());
    std::string previous;
    for (std::string line; std::getline(dict, line);) {
        const std::string candidate = baseWord(line);
        // Only the line before is compared, so further pronunciations share an id when they
        // directly follow their word.
        if (candidate.empty() || candidate == previous) {
            continue;
        }
        if (candidate == word) {
            return id;
        }
        previous = candidate;
        ++id;
    }
    return -1;
}

std::unique_ptr<Decoder> Model::grammarDecoder(std::string& error) const {
    {
        // The lock covers just the test and the move. It is released before a new decoder is
        // built, so callers do not wait for one another's slow work.
        std::lock_guard lock(spareMutex_);
        if (spare_) {
            // Moving leaves the member null, so exactly one caller receives the spare and later
            // calls build their own.
            return std::move(spare_);
        }
    }
    return Decoder::create(
        {files_.acousticModel, files_.grammarDictionary, {}, files_.fillerDictionary}, decoder_,
        error);
}

std::unique_ptr<Decoder> Model::phoneLoopDecoder(std::string& error) const {
    // A copy, so that the changed topn stays with this decoder and the shared settings are
    // untouched.
    DecoderSettings settings = decoder_;
    settings.topn = decoder_.phoneLoopTopn;
    auto decoder =
        Decoder::create({files_.acousticModel, files_.grammarDictionary, {}, {}}, settings, error);
    // If building failed, the null decoder is returned as it is, with the error that create
    // reported. A decoder whose phone loop cannot be set is discarded.
    if (decoder && !decoder->setPhoneLoop(error)) {
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<Decoder> Model::englishDecoder(std::string& error) const {
    {
        // Held during the hashing, so that callers arriving together wait for one check instead of
        // each repeating it.
        std::lock_guard lock(englishCheckMutex_);
        if (!englishChecked_) {
            for (const auto& file :
                 {files_.dictionary, files_.languageModel, files_.englishAcousticModel}) {
                if (auto verified = manifest_->verify(file, false); !verified) {
                    error = verified.error();
                    return nullptr;
                }
            }
            // Set only when all three have matched. After a failure it stays false, and the next
            // call checks again.
            englishChecked_ = true;
        }
    }
    // Every call builds a new decoder, outside the lock. The empty last field means that no filler
    // dictionary is passed.
    return Decoder::create(
        {files_.englishAcousticModel, files_.dictionary, files_.languageModel, {}}, decoder_,
        error);
}

}  // namespace samerti::asr
