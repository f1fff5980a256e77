// The recogniser's results, through its public interface: any sound fed to a recogniser with the
// game's phrases (16-bit samples, 512 at a time as the game sends them) gives results the game's
// RecognitionResult reads into phrases without complaint; and any text that starts like JSON
// read by RecognitionResult directly.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "game/speech/RecognitionResult.h"
#include "fuzz/VoskModel.h"
#include "speech-backend/include/vosk_api.h"

using namespace samerti;

using samerti::fuzz::model;

namespace {

constexpr const char* kGrammar =
    R"(["qul audzu birabbin nas", "malikin nas", "ilahin nas", "qul huwallahu ahad",)"
    R"( "allahus shamad", "lam yalid wa lam yulad", "wa lam yakul lahu kufuwan ahad",)"
    R"( "bismillahir rahmanir rahim", "alhamdu lillahi rabbil alamin", "ar rahmanir rahim",)"
    R"( "audzu billahi minasy syaithanir rajim", "allahu akbar", "[unk]"])";

// The game's reading of a result: one that came from the recogniser must parse without a word.
void read(const char* json) {
    if (!json) std::abort();
    bool complained = false;
    const Log::SinkId sink = Log::addSink(
        [&](LogLevel level, std::string_view) { complained |= level != LogLevel::Info; });
    const RecognitionResult result{std::string(json)};
    Log::removeSink(sink);
    if (complained) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    (void)quiet;
    // A text that starts like JSON goes to the game's reader as it is: results from a library
    // are outside our hands, so any text must be read without harm (a complaint is allowed).
    if (size > 0 && (data[0] == '{' || data[0] == '[')) {
        const RecognitionResult result{std::string(reinterpret_cast<const char*>(data), size)};
        for (const auto& phrase : result.Phrases) (void)phrase.Text.size();
        return 0;
    }
    static VoskRecognizer* recognizer = [] {
        VoskRecognizer* r = vosk_recognizer_new_grm(model(), 16000, kGrammar);
        if (!r) std::abort();
        vosk_recognizer_set_max_alternatives(r, 3);
        return r;
    }();
    // At most three seconds of sound.
    std::vector<short> samples(std::min<size_t>(size / 2, 48000));
    if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * sizeof(short));
    for (size_t at = 0; at < samples.size(); at += 512) {
        const int n = int(std::min<size_t>(512, samples.size() - at));
        if (vosk_recognizer_accept_waveform_s(recognizer, samples.data() + at, n) == 1)
            read(vosk_recognizer_result(recognizer));
    }
    read(vosk_recognizer_final_result(recognizer));
    vosk_recognizer_reset(recognizer);
    return 0;
}
