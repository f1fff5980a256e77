/*
 * Makes audio for the recogniser's tests, prepares altered copies of the built model, and feeds
 * audio to a recogniser. Sounds come either from external programs, whose recording is read back
 * from a temporary folder, or from arithmetic at 16000 samples a second. Model copies are mostly
 * symbolic links, with real files just where a test changes something. Audio goes in frame by
 * frame through the core class or the C interface, and a result is read as soon as a frame
 * completes an utterance.
 */
#include "tests/speech-backend/Speech.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <span>
#include <sstream>

#include <gtest/gtest.h>

#include "speech-backend/src/Grammar.h"
#include "speech-backend/src/Manifest.h"
#include "speech-backend/src/Model.h"
#include "tests/support/TempFolder.h"
#include "tools/asr-eval/GamePhrases.h"
#include "tools/asr-eval/RunProgram.h"
#include "tools/asr-eval/Wav.h"

namespace samerti::test {

// Appended rather than added: GCC 12 warns falsely about the sum once it is inlined.
std::string libraryPath() {
    std::string path = SAMERTI_BINARY_DIR;
    path += "/bin/libvosk.so";
    return path;
}
std::string modelPath() {
    std::string path = SAMERTI_BINARY_DIR;
    path += "/speech-backend/model-ayat";
    return path;
}

// Parents are visited before their contents, so each directory exists before links are put in it.
// Names in `except` are compared as whole relative paths with forward slashes.
std::filesystem::path linkedModel(const std::filesystem::path& folder,
                                  const std::vector<std::string>& except) {
    namespace fs = std::filesystem;
    const fs::path from = modelPath();
    const fs::path to = folder / "model";
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = fs::relative(entry.path(), from);
        const fs::path target = to / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (std::find(except.begin(), except.end(), relative.generic_string()) ==
                   except.end()) {
            // Opening such a link for writing would change the built model itself, so a file that
            // a test rewrites must be named in `except`. Linking throws if the target already
            // exists, so each call needs a fresh folder.
            fs::create_symlink(entry.path(), target);
        }
    }
    return to;
}

std::filesystem::path modelWith(const std::filesystem::path& folder, const std::string& extra,
                                const std::vector<std::string>& without) {
    namespace fs = std::filesystem;
    const fs::path from = modelPath();
    // Both files are rewritten below, so they must not be links into the built model.
    const fs::path to = linkedModel(folder, {"model.conf", "manifest.tsv"});
    {
        // The inner scope closes the stream, so the whole file is on disk before its hash and size
        // are taken.
        std::ofstream conf(to / "model.conf");
        std::istringstream shipped(readFile(from / "model.conf"));
        for (std::string line; std::getline(shipped, line);) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            // The first word must match in full: leaving out "again-min-margin" does not touch a
            // line that starts with "again-min-word-margin".
            if (std::find(without.begin(), without.end(), key) == without.end()) {
                conf << line << '\n';
            }
        }
        // `extra` may hold several lines parted by newlines; an empty one just adds a blank line.
        conf << extra << '\n';
    }
    const auto hash = asr::fileSha256(to / "model.conf");
    std::istringstream lines(readFile(from / "manifest.tsv"));
    std::ofstream manifest(to / "manifest.tsv");
    for (std::string line; std::getline(lines, line);) {
        // The tab in the match keeps out a model.conf in a subfolder, whose path would have a
        // slash there. The new line holds size, hash and path, parted by tabs.
        if (line.ends_with("\tmodel.conf")) {
            line = std::to_string(fs::file_size(to / "model.conf")) + '\t' + hash.value_or("") +
                   "\tmodel.conf";
        }
        manifest << line << '\n';
    }
    return to;
}

std::filesystem::path modelArchivePath() {
    const char* assets = std::getenv("SAMERTI_ASSETS");
    // A variable that is set but empty still counts, and gives a path relative to the working
    // directory.
    const std::filesystem::path folder =
        assets != nullptr ? assets : std::string(SAMERTI_BINARY_DIR) + "/bin/assets";
    return folder / "speech" / "model-ayat.zip";
}

namespace {

// Runs `commands` in turn, then reads the recording the last one wrote; fails the test (returns
// nothing) when one of them cannot be run.
Samples runAndRead(const std::vector<std::vector<std::string>>& commands, const std::string& wav,
                   const char* programs) {
    Samples samples;
    for (const auto& command : commands) {
        // Stops at the first failure, since a later command reads what an earlier one wrote.
        if (!asreval::runProgram(command)) {
            ADD_FAILURE() << programs << " could not be run (tools/setup.sh installs them)";
            return samples;
        }
    }
    std::string error;
    if (!asreval::readWav(wav, samples, error)) {
        ADD_FAILURE() << error;
    }
    return samples;
}

// Splits at white space alone, with no quoting, so no single argument can contain a space.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

}  // namespace

Samples synthesise(const std::string& text, const std::string& voice, int wordsPerMinute,
                   const std::vector<std::string>& room) {
    const TempFolder dir;
    const std::string raw = (dir / "raw.wav").string();
    const std::string wav = (dir / "speech.wav").string();
    // The padding comes before the room's effects, so a reverb can ring on into the added second
    // of silence. With -R sox repeats its random choices, which keeps runs alike.
    std::vector<std::string> convert = {"sox", "-R", raw, "-r",  "16000", "-c", "1",
                                        "-b",  "16", wav, "pad", "0.5",   "1.0"};
    convert.insert(convert.end(), room.begin(), room.end());
    // The "--" ends the options, so a text that begins with a hyphen is still spoken.
    return runAndRead(
        {{"espeak-ng", "-v", voice, "-s", std::to_string(wordsPerMinute), "-w", raw, "--", text},
         convert},
        wav, "espeak-ng or sox");
}

Samples soxSound(const std::string& make, const std::vector<std::string>& room) {
    const TempFolder dir;
    const std::string made = (dir / "made.wav").string();
    const std::string heard = (dir / "heard.wav").string();
    std::vector<std::string> first = {"sox", "-V1", "-R", "-n", "-r", "16000",
                                      "-c",  "1",   "-b", "16", made};
    std::vector<std::string> second = {"sox", "-V1", "-R", made, "-b", "16", heard};
    // "synth 1.5 sine 440" becomes four arguments after the output file, where sox expects its
    // effects.
    for (const auto& word : words(make)) {
        first.push_back(word);
    }
    second.insert(second.end(), room.begin(), room.end());
    return runAndRead({first, second}, heard, "sox");
}

// Passed as `without` to modelWith, which matches whole keys, so each setting needs its own entry.
const std::vector<std::string> kSecondHearing = {
    "cvn-variances",        "cvn-strength",      "min-cepstral-swing",   "hear-again",
    "again-agrees",         "again-min-margin",  "again-margin-clarity", "again-min-word-margin",
    "again-min-confidence", "again-clear-margin"};

const std::vector<std::string> kPhraseEndKeys = {"phrase-end-ms", "phrase-end-db"};

std::string refusal(const std::filesystem::path& folder, const std::string& extra,
                    const std::vector<std::string>& without) {
    std::string error;
    if (asr::Model::load(modelWith(folder, extra, without), error)) {
        return {};
    }
    // An empty string means the model loaded, so a refusal that gives no message needs a text of
    // its own.
    return error.empty() ? std::string("refused without a reason") : error;
}

void expectRefused(const std::string& extra, const std::string& reason,
                   const std::vector<std::string>& without) {
    const TempFolder dir;
    const std::string error = refusal(dir.root(), extra, without);
    // A model that loads yields an empty string, in which no non-empty `reason` is found, so the
    // check fails as it should.
    EXPECT_NE(error.find(reason), std::string::npos) << extra << ": " << error;
}

// Round brackets choose a count of zeros, 8000 for half a second; braces would make a list of two
// samples.
Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * 16000), 0); }

// Keep `amplitude` within 32767, as a larger value may not fit the 16-bit sample it is cast to.
Samples tone(double seconds, double hz, double amplitude) {
    Samples samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 16000.0));
    }
    return samples;
}

Samples hiss(double seconds, int amplitude) {
    Samples samples(static_cast<std::size_t>(seconds * 16000));
    // A fixed seed and unsigned wrap-around give the same noise on each run. The upper 16 bits are
    // used because the low bits of such a generator repeat quickly. With amplitude 100 the first
    // value is 1337, its remainder by 201 is 131, and the sample is 31.
    std::uint32_t state = 12345;
    for (auto& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<int>(state >> 16) % (2 * amplitude + 1) -
                                      amplitude);
    }
    return samples;
}

// `more` must be a different vector from `to`, since insert may not take iterators into the vector
// it grows.
void append(Samples& to, const Samples& more) { to.insert(to.end(), more.begin(), more.end()); }

std::string gameGrammar() { return asreval::gameGrammar(); }

std::unique_ptr<asr::Recognizer> gameRecognizer(const std::shared_ptr<const asr::Model>& model) {
    std::string error;
    auto grammar = asr::parseGrammar(gameGrammar(), error);
    auto recognizer = asr::Recognizer::create(model, std::move(grammar), error);
    if (!recognizer) {
        ADD_FAILURE() << error;
    }
    return recognizer;
}

// `frame` must be above zero or the loop never advances; the last piece may be shorter. The time
// passed on is the end of the completing frame, not of the speech: with 512 samples the third
// frame ends at 1536 / 16000 = 0.096 s.
void feed(asr::Recognizer& recognizer, const Samples& audio, int frame,
          const std::function<void(const nlohmann::json&, double)>& completed) {
    for (std::size_t at = 0; at < audio.size(); at += static_cast<std::size_t>(frame)) {
        const auto count = std::min(audio.size() - at, static_cast<std::size_t>(frame));
        if (recognizer.accept(std::span(audio).subspan(at, count))) {
            completed(nlohmann::json::parse(recognizer.result()),
                      static_cast<double>(at + count) / 16000.0);
        }
    }
}

// An utterance still open when the audio ends is not in the results. The recogniser is neither
// reset nor freed, so the caller can still ask for its final result.
std::vector<nlohmann::json> recognise(const asreval::VoskLibrary& vosk, VoskRecognizer* recognizer,
                                      const Samples& audio, int frame) {
    std::vector<nlohmann::json> results;
    for (std::size_t at = 0; at < audio.size(); at += static_cast<std::size_t>(frame)) {
        const int count =
            static_cast<int>(std::min(audio.size() - at, static_cast<std::size_t>(frame)));
        if (vosk.recognizer_accept_waveform_s(recognizer, audio.data() + at, count) != 0) {
            results.push_back(nlohmann::json::parse(vosk.recognizer_result(recognizer)));
        }
    }
    return results;
}

std::vector<std::string> alternativeTexts(const std::vector<nlohmann::json>& results) {
    std::vector<std::string> texts;
    for (const auto& result : results) {
        // A result without alternatives, such as one holding just "text", adds nothing. The list
        // is flat, so which utterance a text came from is lost.
        for (const auto& alternative : result.value("alternatives", nlohmann::json::array())) {
            texts.push_back(alternative.value("text", ""));
        }
    }
    return texts;
}

}  // namespace samerti::test
