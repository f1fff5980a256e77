#pragma once
// A loaded model folder: its configuration, the grammar dictionary and a decoder made at load
// time, so that problems with the folder show when it is loaded and the first recogniser starts
// at once.
//
// The folder holds model.conf, a file of "key value" lines ('#' starts a comment):
//   acoustic-model      folder of the acoustic model (PocketSphinx format)
//   english-acoustic-model  the one recognisers without grammar use (optional; by default the
//                       acoustic-model: ours is adapted to the game's phrases and hears English
//                       worse than the model it came from)
//   grammar-dictionary  pronunciations of the grammar vocabulary
//   dictionary          pronunciations of the whole English vocabulary
//   language-model      the English language model, for recognisers without grammar
//   filler-dictionary   fillers of grammar recognition: silence, noise and one rejection phone
//                       ("*aa") per phone of the acoustic model
//   guard-phrases       other speech that holds a phrase's words, one phrase a line ('#' starts
//                       a comment): heard as no phrase (optional)
//   guard-dictionary    pronunciations of the guards' words the grammar dictionary lacks; the
//                       recogniser never writes them (optional)
// and manifest.tsv (Manifest.h), which every file the decoders read must match; a damaged file
// makes the load fail with its name.
// and the tuning values of DecoderSettings and EndPointerSettings below (all optional;
// warp-factors and cvn-variances are lists, "0.9,1,1.1").

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "speech-backend/src/Decoder.h"
#include "speech-backend/src/EndPointer.h"
#include "speech-backend/src/Manifest.h"

namespace samerti::asr {

struct ModelFiles {
    std::filesystem::path acousticModel;
    std::filesystem::path englishAcousticModel;  // the English decoder's; acousticModel if unset
    std::filesystem::path grammarDictionary;
    std::filesystem::path dictionary;
    std::filesystem::path languageModel;
    std::filesystem::path fillerDictionary;
    std::filesystem::path guardPhrases;     // empty: none
    std::filesystem::path guardDictionary;  // empty: none
};

class Model {
public:
    // Loads the folder; on failure returns nothing and sets `error` to a sentence naming what is
    // wrong.
    static std::shared_ptr<Model> load(const std::filesystem::path& folder, std::string& error);

    [[nodiscard]] const ModelFiles& files() const { return files_; }
    [[nodiscard]] const DecoderSettings& decoderSettings() const { return decoder_; }
    [[nodiscard]] const EndPointerSettings& endPointerSettings() const { return endPointer_; }

    // Pronunciation count of a grammar word (0 when the grammar dictionary lacks it).
    [[nodiscard]] int grammarPronunciations(const std::string& word) const;
    // The guard phrases, as listed (words in lower case).
    [[nodiscard]] const std::vector<std::vector<std::string>>& guardPhrases() const {
        return guardPhrases_;
    }
    // The guard dictionary's pronunciations, in file order, and whether it holds a word.
    [[nodiscard]] const std::vector<Decoder::Pronunciation>& guardWords() const {
        return guardWords_;
    }
    [[nodiscard]] bool isGuardWord(const std::string& word) const;
    // A non-negative id for a word of either dictionary, else -1.
    [[nodiscard]] int findWord(const std::string& word) const;

    // A decoder for grammar recognition: the one made at load time while nobody has taken it,
    // then new ones. Returns nothing and sets `error` on failure.
    std::unique_ptr<Decoder> grammarDecoder(std::string& error) const;
    // A decoder of the phone loop that grammar recognition judges phrases against.
    std::unique_ptr<Decoder> phoneLoopDecoder(std::string& error) const;
    // A decoder over the whole English vocabulary (loads the language model, about a second).
    std::unique_ptr<Decoder> englishDecoder(std::string& error) const;

private:
    Model() = default;

    std::filesystem::path folder_;
    ModelFiles files_;
    DecoderSettings decoder_;
    EndPointerSettings endPointer_;
    std::map<std::string, int, std::less<>> grammarWords_;  // word -> pronunciation count
    std::vector<std::string> grammarWordOrder_;             // ids of findWord, in file order
    std::vector<std::vector<std::string>> guardPhrases_;
    std::vector<Decoder::Pronunciation> guardWords_;
    std::set<std::string, std::less<>> guardWordSet_;
    std::optional<Manifest> manifest_;

    mutable std::mutex englishCheckMutex_;
    mutable bool englishChecked_ = false;  // the English files' hashes matched the manifest

    mutable std::mutex spareMutex_;
    mutable std::unique_ptr<Decoder> spare_;
};

}  // namespace samerti::asr
