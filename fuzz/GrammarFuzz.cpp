// The recogniser's grammar, through its public interface: any text handed to
// vosk_recognizer_new_grm gives a recogniser or NULL, and a recogniser made from it hears a
// second of sound and answers with a JSON object.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/VoskModel.h"
#include "speech-backend/include/vosk_api.h"

using samerti::fuzz::model;

namespace {

// A second of a voiced-like sound between quiet: enough for the decoders to run.
const std::vector<short>& sound() {
    static const std::vector<short> samples = [] {
        std::vector<short> s(16000, 0);
        for (size_t i = 3200; i < 12800; ++i)
            s[i] = short(6000 * std::sin(2 * 3.14159265 * 180 * double(i) / 16000) *
                         std::sin(2 * 3.14159265 * 3 * double(i) / 16000));
        return s;
    }();
    return samples;
}

void expectJsonObject(const char* text) {
    if (!text) std::abort();
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string grammar(reinterpret_cast<const char*>(data), size);
    VoskRecognizer* recognizer = vosk_recognizer_new_grm(model(), 16000, grammar.c_str());
    if (!recognizer) return 0;
    vosk_recognizer_set_max_alternatives(recognizer, 3);
    const std::vector<short>& s = sound();
    for (size_t at = 0; at < s.size(); at += 512) {
        const int n = int(std::min<size_t>(512, s.size() - at));
        if (vosk_recognizer_accept_waveform_s(recognizer, s.data() + at, n) == 1)
            expectJsonObject(vosk_recognizer_result(recognizer));
    }
    expectJsonObject(vosk_recognizer_final_result(recognizer));
    vosk_recognizer_free(recognizer);
    return 0;
}
