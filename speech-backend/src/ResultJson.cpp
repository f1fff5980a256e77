/*
 * Builds a recogniser's replies as compact JSON text, holding no state between calls; dump()
 * escapes the strings and throws if one is not valid UTF-8.
 */
#include "speech-backend/src/ResultJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace samerti::asr {
namespace {

// Four decimals say all a confidence or a time in seconds can mean here, and keep results short.
double rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

}  // namespace

std::string resultJson(const std::vector<Alternative>& alternatives, int maxAlternatives,
                       bool withWords, const std::vector<WordTime>& words) {
    nlohmann::json result = nlohmann::json::object();
    if (maxAlternatives > 0) {
        // Starts as an array, so no alternatives still give [] and not null.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& alternative : alternatives) {
            // Checked before appending: with a limit of 2 and five alternatives, the third pass
            // stops the loop.
            if (static_cast<int>(list.size()) == maxAlternatives) {
                break;
            }
            list.push_back(
                {{"confidence", rounded(alternative.confidence)}, {"text", alternative.text}});
        }
        result["alternatives"] = std::move(list);
        // Leaves here, so withWords and words have no effect when alternatives are asked for.
        return result.dump();
    }
    // front() on an empty vector is undefined, so no alternatives give an empty text.
    result["text"] = alternatives.empty() ? std::string() : alternatives.front().text;
    if (withWords) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& word : words) {
            list.push_back({{"conf", rounded(word.confidence)},
                            {"end", rounded(word.end)},
                            {"start", rounded(word.start)},
                            {"word", word.word}});
        }
        // With withWords set the key is present even when there are no words, as [].
        result["result"] = std::move(list);
    }
    return result.dump();
}

std::string partialJson(std::string_view text) { return nlohmann::json{{"partial", text}}.dump(); }

}  // namespace samerti::asr
