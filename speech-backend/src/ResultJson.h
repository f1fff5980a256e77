#pragma once
// The JSON texts a recogniser returns.

#include <string>
#include <string_view>
#include <vector>

namespace samerti::asr {

struct Alternative {
    std::string text;
    double confidence = 0.0;  // 0 to 1
};

struct WordTime {
    std::string word;
    double start = 0.0;  // seconds from the start of the stream
    double end = 0.0;
    double confidence = 0.0;
};

// With maxAlternatives > 0: {"alternatives": [{"confidence": c, "text": t}, ...]} holding the first
// maxAlternatives entries; the caller passes distinct texts, best first, at least one.
// With 0: {"text": t} of the first entry, and "result" with `words` when `withWords` is set.
[[nodiscard]] std::string resultJson(const std::vector<Alternative>& alternatives,
                                     int maxAlternatives, bool withWords,
                                     const std::vector<WordTime>& words);

// {"partial": text}
[[nodiscard]] std::string partialJson(std::string_view text);

}  // namespace samerti::asr
