#pragma once
// The grammar a recogniser listens for: a JSON array of phrases such as
// ["qul huwallahu ahad", "allahu akbar", "[unk]"].

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace samerti::asr {

inline constexpr std::string_view kUnknownWord = "[unk]";

struct Grammar {
    std::vector<std::vector<std::string>> phrases;  // distinct phrases, lower case, in order
    bool listsUnknown = false;  // "[unk]" was listed: rejected speech reads "[unk]"

    // The words of a phrase joined by single spaces.
    [[nodiscard]] static std::string text(const std::vector<std::string>& phrase);
};

// Reads a grammar. Phrases are lower-cased and split at white space; empty and repeated phrases
// are dropped. On a text that is not an array of strings, or one with no phrase besides "[unk]",
// returns nothing and sets `error`.
std::optional<Grammar> parseGrammar(std::string_view json, std::string& error);

// Reads a model's guard phrases: one phrase a line, '#' starting a comment, words lower-cased
// and split at white space; blank lines and repeats are dropped. Any text is read.
std::vector<std::vector<std::string>> parseGuardPhrases(std::string_view text);

}  // namespace samerti::asr
