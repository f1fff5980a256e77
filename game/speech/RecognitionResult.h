#pragma once
// RecognitionResult: one JSON result text of the recogniser, parsed. Shapes, in the order they
// are tried: {"alternatives": [{"text", "confidence"}, ...]} gives one phrase per element;
// {"result": ..., "text": ...} one phrase from the top level; {"partial": "..."} one untrimmed
// phrase and Partial; any other object one empty phrase.
//
// A text that is not a JSON object (the recogniser never sends one, but a library is outside
// our hands) gives no phrases, with one warning in the log; nothing throws.

#include <string>
#include <vector>

#include "game/speech/RecognizedPhrase.h"

namespace samerti {

class RecognitionResult {
public:
    static constexpr const char* AlternativesKey = "alternatives";
    static constexpr const char* ResultKey = "result";
    static constexpr const char* PartialKey = "partial";

    explicit RecognitionResult(const std::string& json);

    std::vector<RecognizedPhrase> Phrases;
    bool Partial = false;
};

}  // namespace samerti
