/*
 * Turns one JSON text into phrases by testing for known keys in a fixed order and stopping at the
 * first that is present, so "alternatives" wins over "result" and "result" over "partial".
 */
#include "game/speech/RecognitionResult.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace samerti {

RecognitionResult::RecognitionResult(const std::string& json) {
    // With exceptions switched off, malformed text yields a discarded value, which fails the
    // object test below.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) {
        Log::warning("RecognitionResult: the result is not a JSON object; taken as empty");
        return;
    }
    if (auto it = parsed.find(AlternativesKey); it != parsed.end()) {
        if (it->is_array())
            for (const nlohmann::json& element : *it) Phrases.emplace_back(element);
        // Returns even when the value is no array, leaving Phrases empty.
        return;
    }
    if (parsed.contains(ResultKey)) {
        Phrases.emplace_back(parsed);
        return;
    }
    if (auto it = parsed.find(PartialKey); it != parsed.end()) {
        Partial = true;
        RecognizedPhrase phrase;
        if (it->is_string()) phrase.Text = it->get<std::string>();
        Phrases.push_back(phrase);
        return;
    }
    Phrases.emplace_back();
}

}  // namespace samerti
