/*
 * Fills a phrase from a JSON object, keeping the member defaults (empty text, confidence 0) for
 * whatever is absent or of the wrong kind.
 */
#include "game/speech/RecognizedPhrase.h"

#include <nlohmann/json.hpp>

namespace samerti {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Text made up only of white space comes back empty, because begin then reaches end.
std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

RecognizedPhrase::RecognizedPhrase(const nlohmann::json& object) {
    if (!object.is_object()) return;
    // Testing the kind first matters because get throws on a mismatch.
    if (auto it = object.find(ConfidenceKey); it != object.end() && it->is_number())
        Confidence = it->get<float>();
    if (auto it = object.find(TextKey); it != object.end() && it->is_string())
        Text = trim(it->get<std::string>());
}

}  // namespace samerti
