// asr-eval LIB MODEL_DIR MANIFEST.tsv [--verbose] [--log-level N]
//
// Plays every recording of the manifest through the recogniser's C interface exactly as the game
// does (a grammar of all the game's phrases with "[unk]" last, 3 alternatives, 512-sample frames)
// and prints correct acceptance, false acceptance, real-time factor, end-of-speech latency, model
// load time and resident memory.
//
// A manifest line is a WAV path (relative paths start at the manifest's folder), a tab and the
// phrase expected, empty for speech that must be rejected; an optional third column gives the
// second at which speech ends (otherwise it is estimated from the audio). A phrase counts as
// accepted, as in the game, when an alternative of a result contains it; a recording to be
// rejected counts as falsely accepted when an alternative contains any phrase. A phrase whose
// utterance is still open when its recording ends is missed, as the game would miss it in time;
// the summary counts apart those the recogniser then hears once the stream stops.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/asr-eval/GamePhrases.h"
#include "tools/asr-eval/VoskLibrary.h"
#include "tools/asr-eval/Wav.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 16000;
constexpr int kFrame = 512;

long residentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// The last 10 ms block that stands well above the recording's quietest tenth.
double estimateSpeechEnd(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t block = kRate / 100;
    std::vector<double> levels;
    for (std::size_t at = 0; at + block <= samples.size(); at += block) {
        double energy = 0;
        for (std::size_t i = at; i < at + block; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        levels.push_back(10.0 * std::log10(energy / block + 1.0));
    }
    if (levels.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 10, sorted.end());
    const double threshold = std::max(sorted[sorted.size() / 10] + 15.0, 35.0);
    for (std::size_t i = levels.size(); i-- > 0;) {
        if (levels[i] > threshold) {
            return static_cast<double>(i + 1) / 100.0;
        }
    }
    return 0.0;
}

struct Entry {
    std::string path;
    std::string expected;
    double speechEnd = -1.0;
};

bool containsPhrase(const std::string& text, const std::string& phrase) {
    // Whole words only, as the heard forms are compared by the game's fragments.
    const std::string padded = " " + text + " ";
    return padded.find(" " + phrase + " ") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    int logLevel = -1;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--log-level" && i + 1 < argc) {
            logLevel = std::atoi(argv[++i]);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3) {
        std::fprintf(stderr,
                     "usage: asr-eval LIB MODEL_DIR MANIFEST.tsv [--verbose] [--log-level N]\n");
        return 2;
    }
    const std::string libPath = positional[0];
    const std::string modelDir = positional[1];
    const std::filesystem::path manifestPath = positional[2];

    std::ifstream manifest(manifestPath);
    if (!manifest) {
        std::fprintf(stderr, "asr-eval: cannot open manifest %s\n", manifestPath.c_str());
        return 1;
    }
    std::vector<Entry> entries;
    int lineNumber = 0;
    for (std::string line; std::getline(manifest, line);) {
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.empty() || fields.size() > 3) {
            std::fprintf(stderr, "asr-eval: %s line %d: expected PATH<TAB>PHRASE[<TAB>END]\n",
                         manifestPath.c_str(), lineNumber);
            return 1;
        }
        Entry entry;
        std::filesystem::path wav = fields[0];
        entry.path = (wav.is_relative() ? manifestPath.parent_path() / wav : wav).string();
        entry.expected = fields.size() > 1 ? fields[1] : "";
        if (fields.size() > 2 && !fields[2].empty()) {
            entry.speechEnd = std::stod(fields[2]);
        }
        entries.push_back(std::move(entry));
    }

    samerti::asreval::VoskLibrary api(libPath);
    if (!api.ok()) {
        std::fprintf(stderr, "asr-eval: %s\n", api.error().c_str());
        return 1;
    }
    api.set_log_level(logLevel);

    const long rssBefore = residentKb("VmRSS:");
    const auto loadStart = Clock::now();
    VoskModel* model = api.model_new(modelDir.c_str());
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    if (model == nullptr) {
        std::fprintf(stderr, "asr-eval: the model in %s did not load\n", modelDir.c_str());
        return 1;
    }

    const std::string grammarText = samerti::asreval::gameGrammar();

    int phrases = 0;
    int accepted = 0;
    int others = 0;
    int falselyAccepted = 0;
    int heardAtEnd = 0;  // phrases missed only because the recording ended first
    double audioSeconds = 0;
    double workSeconds = 0;
    double createSeconds = 0;
    double latencySum = 0;
    int latencyCount = 0;
    double latencyMax = 0;
    std::map<std::string, std::pair<int, int>> perPhrase;  // phrase -> (accepted, total)

    for (const Entry& entry : entries) {
        std::vector<std::int16_t> samples;
        std::string error;
        if (!samerti::asreval::readWav(entry.path, samples, error)) {
            std::fprintf(stderr, "asr-eval: %s\n", error.c_str());
            return 1;
        }
        const auto createStart = Clock::now();
        VoskRecognizer* recognizer = api.recognizer_new_grm(model, 16000.0f, grammarText.c_str());
        createSeconds += std::chrono::duration<double>(Clock::now() - createStart).count();
        if (recognizer == nullptr) {
            std::fprintf(stderr, "asr-eval: the recogniser refused the grammar\n");
            return 1;
        }
        api.recognizer_set_max_alternatives(recognizer, 3);

        std::vector<std::string> heard;  // every alternative of every result
        double firstCompletion = -1.0;   // seconds of audio plus the work of that frame
        double firstMatchCompletion = -1.0;
        std::string shown;
        for (std::size_t at = 0; at < samples.size(); at += kFrame) {
            const int count = static_cast<int>(std::min<std::size_t>(kFrame, samples.size() - at));
            const auto start = Clock::now();
            const int done =
                api.recognizer_accept_waveform_s(recognizer, samples.data() + at, count);
            std::string text;
            if (done != 0) {
                text = api.recognizer_result(recognizer);
            }
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            workSeconds += spent;
            if (done == 0) {
                continue;
            }
            const double when = static_cast<double>(at + count) / kRate + spent;
            if (firstCompletion < 0) {
                firstCompletion = when;
            }
            const auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_object()) {
                std::fprintf(stderr, "asr-eval: %s: result is not JSON: %s\n", entry.path.c_str(),
                             text.c_str());
                return 1;
            }
            for (const auto& alternative : parsed.value("alternatives", nlohmann::json::array())) {
                const std::string said = alternative.value("text", "");
                heard.push_back(said);
                if (!entry.expected.empty() && firstMatchCompletion < 0 &&
                    containsPhrase(said, entry.expected)) {
                    firstMatchCompletion = when;
                }
            }
            shown += (shown.empty() ? "" : " | ") + text;
        }
        // A phrase whose utterance was still open when the recording ended: the game goes on
        // listening and would hear it late, so it is counted apart (not as heard). Its decision
        // stays out of the log, which holds what was heard in time.
        std::string atEnd;
        if (!entry.expected.empty() && firstMatchCompletion < 0) {
            api.set_log_level(-1);
            const auto last =
                nlohmann::json::parse(api.recognizer_final_result(recognizer), nullptr, false);
            api.set_log_level(logLevel);
            if (last.is_object()) {
                for (const auto& alternative :
                     last.value("alternatives", nlohmann::json::array())) {
                    if (containsPhrase(alternative.value("text", ""), entry.expected)) {
                        atEnd = last.dump();
                        ++heardAtEnd;
                        break;
                    }
                }
            }
        }
        api.recognizer_free(recognizer);
        audioSeconds += static_cast<double>(samples.size()) / kRate;

        bool ok = false;
        if (!entry.expected.empty()) {
            ++phrases;
            ok = firstMatchCompletion >= 0;
            auto& [good, total] = perPhrase[entry.expected];
            ++total;
            if (ok) {
                ++accepted;
                ++good;
                const double end =
                    entry.speechEnd >= 0 ? entry.speechEnd : estimateSpeechEnd(samples);
                const double latency = firstMatchCompletion - end;
                latencySum += latency;
                latencyMax = std::max(latencyMax, latency);
                ++latencyCount;
            }
        } else {
            ++others;
            const auto& phrases = samerti::asreval::gamePhrases();
            const bool any = std::any_of(heard.begin(), heard.end(), [&](const std::string& said) {
                return std::any_of(phrases.begin(), phrases.end(),
                                   [&](const std::string& p) { return containsPhrase(said, p); });
            });
            ok = !any;
            if (any) {
                ++falselyAccepted;
            }
        }
        if (verbose || !ok) {
            if (!atEnd.empty()) {
                shown += (shown.empty() ? "" : " | ") + ("open at the end: " + atEnd);
            }
            std::printf("%s\t%s\t%s\t%s\n", ok ? "ok" : "MISS", entry.path.c_str(),
                        entry.expected.empty() ? "(reject)" : entry.expected.c_str(),
                        shown.empty() ? "(no result)" : shown.c_str());
            std::fflush(stdout);  // in order with the library's log lines on stderr
        }
    }

    const long rssPeak = residentKb("VmHWM:");
    api.model_free(model);

    std::printf("\nrecordings: %zu (%d phrases, %d to reject), %.1f s of audio\n", entries.size(),
                phrases, others, audioSeconds);
    for (const auto& [phrase, counts] : perPhrase) {
        std::printf("  %-40s %d/%d\n", phrase.c_str(), counts.first, counts.second);
    }
    std::printf("correct acceptance: %.1f %% (%d/%d)\n", phrases ? 100.0 * accepted / phrases : 0.0,
                accepted, phrases);
    std::printf("false acceptance:   %.1f %% (%d/%d)\n",
                others ? 100.0 * falselyAccepted / others : 0.0, falselyAccepted, others);
    std::printf("open at the end:    %d of the phrases missed (heard once the recording ends)\n",
                heardAtEnd);
    std::printf("real-time factor:   %.4f (one thread)\n",
                audioSeconds > 0 ? workSeconds / audioSeconds : 0.0);
    std::printf("end-of-speech latency: mean %.3f s, max %.3f s\n",
                latencyCount ? latencySum / latencyCount : 0.0, latencyMax);
    std::printf("model load:         %.3f s; recogniser creation: mean %.3f s\n", loadSeconds,
                entries.empty() ? 0.0 : createSeconds / entries.size());
    std::printf("resident memory:    peak %.1f MB (%.1f MB before the model)\n", rssPeak / 1024.0,
                rssBefore / 1024.0);
    return 0;
}
