/*
 * Turns two kinds of text into phrases, each a list of words: a JSON array of strings, and plain
 * lines with one guard phrase each. Both are lower-cased and then split at whitespace, so phrases
 * that differ only in ASCII case or spacing compare equal and are kept once, in the order first
 * seen. Guard text cannot fail and may yield nothing, while a grammar without a phrase is an
 * error.
 */
#include "speech-backend/src/Grammar.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

namespace samerti::asr {

std::string Grammar::text(const std::vector<std::string>& phrase) {
    std::string joined;
    for (const auto& word : phrase) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += word;
    }
    return joined;
}

namespace {

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 letters pass through
// untouched.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> phrase;
    for (std::string word; words >> word;) {
        phrase.push_back(std::move(word));
    }
    return phrase;
}

}  // namespace

std::vector<std::vector<std::string>> parseGuardPhrases(std::string_view text) {
    std::vector<std::vector<std::string>> phrases;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // "Abc  DEF # note" becomes {"abc", "def"}; a line holding just a remark becomes empty and
        // is skipped below.
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        auto phrase = splitWords(lowerCase(line));
        if (!phrase.empty() && std::find(phrases.begin(), phrases.end(), phrase) == phrases.end()) {
            phrases.push_back(std::move(phrase));
        }
    }
    return phrases;
}

std::optional<Grammar> parseGrammar(std::string_view json, std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        error = "the grammar is not a JSON array of phrases";
        return std::nullopt;
    }
    Grammar grammar;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (!document[i].is_string()) {
            error = "grammar entry " + std::to_string(i + 1) + " is not a string";
            return std::nullopt;
        }
        const std::vector<std::string> phrase =
            splitWords(lowerCase(document[i].get<std::string>()));
        // Counts only as an entry of its own; inside a longer phrase it stays an ordinary word. It
        // adds no phrase, so a grammar listing nothing else is refused below.
        if (phrase.size() == 1 && phrase.front() == kUnknownWord) {
            grammar.listsUnknown = true;
            continue;
        }
        if (phrase.empty() || std::find(grammar.phrases.begin(), grammar.phrases.end(), phrase) !=
                                  grammar.phrases.end()) {
            continue;
        }
        grammar.phrases.push_back(phrase);
    }
    if (grammar.phrases.empty()) {
        error = "the grammar lists no phrase";
        return std::nullopt;
    }
    return grammar;
}

}  // namespace samerti::asr
