#pragma once
// RecognizedPhrase: one transcription of a recognition result, with its confidence when the
// recogniser gave one.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace samerti {

class RecognizedPhrase {
public:
    static constexpr const char* ConfidenceKey = "confidence";
    static constexpr const char* TextKey = "text";

    RecognizedPhrase() = default;
    // From one object of a result: "text" trimmed of surrounding white space, "confidence" as a
    // float. A key whose value has another kind is taken as absent.
    explicit RecognizedPhrase(const nlohmann::json& object);

    std::string Text;
    float Confidence = 0;
};

}  // namespace samerti
