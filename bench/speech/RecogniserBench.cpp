// speech-bench: the recogniser's costs, measured through its C interface as the game calls it
// (the game's grammar, 3 alternatives, 512-sample frames).
//
//   BM_ModelLoad         vosk_model_new of the unpacked model (the game's blocking load)
//   BM_RecogniserCreate  vosk_recognizer_new_grm with the game's grammar (on the worker)
//   BM_Recitation        a synthesised recitation fed frame by frame; counters:
//                          rtf        processing time / audio time, one thread
//                          latency_s  from the end of speech to the completing frame's return
//                        (the in_a_hall ones through a large reverberant hall: with hear-again,
//                        what the first hearing rejects there, other speech above all, is heard
//                        twice, the recogniser's costliest utterance)
//
// SPEECH_BENCH_MODEL names another model folder (a candidate's) instead of the built one.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "tools/asr-eval/GamePhrases.h"
#include "tools/asr-eval/RunProgram.h"
#include "tools/asr-eval/VoskLibrary.h"
#include "tools/asr-eval/Wav.h"

namespace {

using Clock = std::chrono::steady_clock;
using samerti::asreval::VoskLibrary;

// Silence after the speech: a hall's tail keeps an utterance open far longer than a dry room.
constexpr double kTrailingSeconds = 1.0;
constexpr double kHallTrailingSeconds = 3.0;

const std::string kLibrary = std::string(SAMERTI_BINARY_DIR) + "/bin/libvosk.so";
const std::string kModel = [] {
    const char* other = std::getenv("SPEECH_BENCH_MODEL");
    return other != nullptr && *other != '\0'
               ? std::string(other)
               : std::string(SAMERTI_BINARY_DIR) + "/speech-backend/model-ayat";
}();

// A large hall, its reverberation loud (sox effects).
const std::vector<std::string> kHall = {"reverb", "95", "20",       "100", "100",
                                        "40",     "0",  "highpass", "100"};

const std::string kGrammar = samerti::asreval::gameGrammar();

// The recitation with the synthesiser's own silence cut, 0.5 s of silence before and exactly
// `trailing` seconds after, so the end of speech is known; then through `room` (sox effects; the
// reverberation's tail lies within the trailing silence).
std::vector<std::int16_t> recitation(const std::string& text,
                                     const std::vector<std::string>& room = {},
                                     double trailing = kTrailingSeconds) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("samerti-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string raw = (dir / "raw.wav").string();
    const std::string wav = (dir / "speech.wav").string();
    std::vector<std::int16_t> samples;
    std::string error;
    using samerti::asreval::runProgram;
    std::vector<std::string> sox = {"sox",
                                    "-R",
                                    raw,
                                    "-r",
                                    "16000",
                                    "-c",
                                    "1",
                                    "-b",
                                    "16",
                                    wav,
                                    "silence",
                                    "1",
                                    "0.02",
                                    "0.2%",
                                    "reverse",
                                    "silence",
                                    "1",
                                    "0.02",
                                    "0.2%",
                                    "reverse",
                                    "pad",
                                    "0.5",
                                    std::to_string(trailing)};
    sox.insert(sox.end(), room.begin(), room.end());
    if (!runProgram({"espeak-ng", "-v", "id+m1", "-s", "160", "-w", raw, "--", text}) ||
        !runProgram(sox) || !samerti::asreval::readWav(wav, samples, error)) {
        samples.clear();
    }
    std::filesystem::remove_all(dir);
    return samples;
}

VoskLibrary& library() {
    static VoskLibrary vosk(kLibrary);
    if (vosk.ok()) {
        vosk.set_log_level(-1);
    }
    return vosk;
}

void BM_ModelLoad(benchmark::State& state) {
    VoskLibrary& vosk = library();
    if (!vosk.ok()) {
        state.SkipWithError(vosk.error().c_str());
        return;
    }
    for (auto _ : state) {
        VoskModel* model = vosk.model_new(kModel.c_str());
        if (model == nullptr) {
            state.SkipWithError("the model did not load");
            return;
        }
        vosk.model_free(model);
    }
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

void BM_RecogniserCreate(benchmark::State& state) {
    VoskLibrary& vosk = library();
    VoskModel* model = vosk.ok() ? vosk.model_new(kModel.c_str()) : nullptr;
    if (model == nullptr) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        VoskRecognizer* recognizer = vosk.recognizer_new_grm(model, 16000.0f, kGrammar.c_str());
        benchmark::DoNotOptimize(recognizer);
        vosk.recognizer_free(recognizer);
    }
    vosk.model_free(model);
}
BENCHMARK(BM_RecogniserCreate)->Unit(benchmark::kMillisecond);

void BM_Recitation(benchmark::State& state, const char* text, bool inAHall) {
    VoskLibrary& vosk = library();
    VoskModel* model = vosk.ok() ? vosk.model_new(kModel.c_str()) : nullptr;
    const double trailing = inAHall ? kHallTrailingSeconds : kTrailingSeconds;
    const std::vector<std::int16_t> audio =
        recitation(text, inAHall ? kHall : std::vector<std::string>{}, trailing);
    if (model == nullptr || audio.empty()) {
        state.SkipWithError("the model did not load or espeak-ng/sox could not be run");
        return;
    }
    const double audioSeconds = static_cast<double>(audio.size()) / 16000.0;
    const double speechEnd = audioSeconds - trailing;
    double work = 0.0;
    double latency = 0.0;
    int completed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VoskRecognizer* recognizer = vosk.recognizer_new_grm(model, 16000.0f, kGrammar.c_str());
        vosk.recognizer_set_max_alternatives(recognizer, 3);
        state.ResumeTiming();
        bool first = true;
        for (std::size_t at = 0; at < audio.size(); at += 512) {
            const int count = static_cast<int>(std::min<std::size_t>(512, audio.size() - at));
            const auto start = Clock::now();
            const int done =
                vosk.recognizer_accept_waveform_s(recognizer, audio.data() + at, count);
            if (done != 0) {
                benchmark::DoNotOptimize(vosk.recognizer_result(recognizer));
            }
            const double spent = std::chrono::duration<double>(Clock::now() - start).count();
            work += spent;
            if (done != 0 && first) {
                latency += static_cast<double>(at + count) / 16000.0 + spent - speechEnd;
                ++completed;
                first = false;
            }
        }
        state.PauseTiming();
        vosk.recognizer_free(recognizer);
        state.ResumeTiming();
    }
    state.counters["rtf"] = work / (audioSeconds * static_cast<double>(state.iterations()));
    state.counters["latency_s"] = completed > 0 ? latency / completed : -1.0;
    vosk.model_free(model);
}
BENCHMARK_CAPTURE(BM_Recitation, short_allahu_akbar, "Allahu akbar", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recitation, long_alfatihah_2, "Alhamdu lillahi rabbil alamin", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recitation, long_ikhlas_4, "Wa lam yakul lahu kufuwan ahad", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recitation, long_ikhlas_4_in_a_hall, "Wa lam yakul lahu kufuwan ahad", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recitation, other_speech_in_a_hall, "Tolong buka pintunya sekarang juga", true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
