#pragma once
// Helpers of the recogniser's tests: synthesised speech, sounds made in code, the built library
// and model, and results read back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "speech-backend/src/Recognizer.h"
#include "tools/asr-eval/VoskLibrary.h"

namespace samerti::test {

using Samples = std::vector<std::int16_t>;

// libvosk.so of this build and the unpacked model folder the build packs.
[[nodiscard]] std::string libraryPath();
[[nodiscard]] std::string modelPath();
// Such a copy at `folder`/model with `extra` lines added to its model.conf, the settings named
// in `without` taken out of it, and the manifest written again for it.
[[nodiscard]] std::filesystem::path modelWith(const std::filesystem::path& folder,
                                              const std::string& extra,
                                              const std::vector<std::string>& without = {});
// The built model's settings of its second, scaled hearing: without them it hears every
// utterance once, unscaled, as the front-end and threshold tests mean.
extern const std::vector<std::string> kSecondHearing;
// The built model's phrase end in a large room's tail (phrase-end-ms, phrase-end-db): without it
// an utterance in a large hall waits for the tail to die away, as the tests of what is heard
// there mean.
extern const std::vector<std::string> kPhraseEndKeys;
// Why such a copy with `extra` (and without `without`) is refused ("" when it loads).
[[nodiscard]] std::string refusal(const std::filesystem::path& folder, const std::string& extra,
                                  const std::vector<std::string>& without = {});
// Fails the test unless a copy of the built model with `extra` (and without `without`) is
// refused for `reason` (a part of the message).
void expectRefused(const std::string& extra, const std::string& reason,
                   const std::vector<std::string>& without = {});
// The build's packed model archive, in the asset folder the tests run with.
[[nodiscard]] std::filesystem::path modelArchivePath();
// A copy of the built model folder at `folder`/model whose files link to the originals, so a
// test can damage or change one of them without copying the rest; the files named in `except`
// (relative to the model folder) are left for the test to write.
[[nodiscard]] std::filesystem::path linkedModel(const std::filesystem::path& folder,
                                                const std::vector<std::string>& except = {});

// Speech synthesised by espeak-ng at 16 kHz, with 0.5 s of silence before and 1 s after, then
// passed through the sox effects of `room` (none: as synthesised). Fails the test (returns
// nothing) when espeak-ng or sox cannot be run.
[[nodiscard]] Samples synthesise(const std::string& text, const std::string& voice = "id+m1",
                                 int wordsPerMinute = 160,
                                 const std::vector<std::string>& room = {});
// A sound sox makes (`make`: its effects from nothing, "synth 1.5 sine 440"), written at 16 kHz
// and 16 bits, then passed through the sox effects of `room` as the room set passes its sounds,
// so that a room whose gain overdrives it clips. Fails the test (returns nothing) when sox cannot
// be run.
[[nodiscard]] Samples soxSound(const std::string& make, const std::vector<std::string>& room = {});
[[nodiscard]] Samples silence(double seconds);
// A sine tone; amplitude on the 16-bit scale.
[[nodiscard]] Samples tone(double seconds, double hz, double amplitude);
// White noise at most `amplitude` on the 16-bit scale, the same on every run.
[[nodiscard]] Samples hiss(double seconds, int amplitude);
void append(Samples& to, const Samples& more);

// The game's grammar: every recitation's heard form, then "[unk]".
[[nodiscard]] std::string gameGrammar();
// A recogniser of the game's grammar made by the recogniser's core itself (not through
// libvosk.so); nothing, with the test failed, when the model refuses it.
[[nodiscard]] std::unique_ptr<asr::Recognizer> gameRecognizer(
    const std::shared_ptr<const asr::Model>& model);
// Feeds `audio` to such a recogniser in frames of `frame` samples; `completed` gets the parsed
// result of each utterance that completes, and the stream's second at which it did.
void feed(asr::Recognizer& recognizer, const Samples& audio, int frame,
          const std::function<void(const nlohmann::json&, double)>& completed);

// Everything one recogniser reported for `audio` fed in frames of `frame` samples: the parsed
// result of every completed utterance.
[[nodiscard]] std::vector<nlohmann::json> recognise(const asreval::VoskLibrary& vosk,
                                                    VoskRecognizer* recognizer,
                                                    const Samples& audio, int frame = 512);
// The texts of the alternatives of the results, in order.
[[nodiscard]] std::vector<std::string> alternativeTexts(const std::vector<nlohmann::json>& results);

}  // namespace samerti::test
