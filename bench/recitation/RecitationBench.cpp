// recitation_bench: the recitation through the game's driver, as a windowed run has it (the
// worker on its own, not met at the frame's end).
//
//   BM_QueuePushPop        one frame handed through the lock-free queue, one thread
//   BM_QueueAcrossThreads  the same with a producer and a consumer thread (per frame)
//   BM_ReadingFrameCost    main-thread time of a frame while reading (capture routine, frame
//                          handler, result step), frames of 1/60 s paced by the clock;
//                          counter frame_us
//   BM_ResultLatency       from the last sample of a synthesised recitation to
//                          OnTranscriptionResult, real time; counter latency_s
//   BM_FirstUnpack         the model archive extracted into an empty data folder

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "engine/tasks/SpscQueue.h"
#include "engine/tasks/TaskPool.h"
#include "engine/zip/ZipArchive.h"
#include "game/GameTypes.h"
#include "game/speech/VoiceProcessor.h"
#include "game/speech/VoskSpeechToText.h"
#include "tools/asr-eval/GamePhrases.h"
#include "tools/asr-eval/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace samerti;

const fs::path kAssets = fs::path(SAMERTI_BINARY_DIR) / "bin/assets";

fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("samerti-recitation-bench-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The recitation with the synthesiser's silence cut, so its last sample is known; its length in
// seconds goes to `seconds`.
fs::path recitation(const fs::path& dir, double& seconds) {
    const fs::path raw = dir / "raw.wav", wav = dir / "qul.wav";
    if (!asreval::runProgram({"espeak-ng", "-v", "id+m1", "-s", "160", "-w", raw.string(), "--",
                              "qul huwallahu ahad"}) ||
        !asreval::runProgram({"sox",     "-R", raw.string(), "-r",   "16000",
                              "-c",      "1",  "-b",         "16",   wav.string(),
                              "silence", "1",  "0.02",       "0.2%", "reverse",
                              "silence", "1",  "0.02",       "0.2%", "reverse"}))
        return {};
    seconds = double(fs::file_size(wav) - 44) / 2 / 16000;
    return wav;
}

struct Reading {
    explicit Reading(const fs::path& dir, const std::string& micScript)
        : world({.assetFolder = kAssets}) {
        AppConfig config;
        config.dataFolder = dir / "data";
        config.assetFolder = kAssets;
        config.launchAddresses = false;
        world.adoptService(std::make_shared<App>(config));
        world.addService<Settings>(dir / "settings.json");
        std::ofstream(dir / "mic.txt") << micScript << "\n";
        world.addService<Microphone>("file", dir / "mic.txt");
        world.addService<TaskPool>(TaskPoolConfig{.threads = 2, .meetAtFrameEnd = false});
        SceneObject& o = world.create("VoskSpeechToText");
        vp = &o.add<VoiceProcessor>();
        stt = &o.add<VoskSpeechToText>();
        stt->ModelPath = "speech/model-ayat.zip";
        stt->VoiceProcessor = vp;
        stt->KeyPhrases = asreval::gamePhrases();
        stt->OnTranscriptionResult.subscribe(
            [this](const std::string& r) { results.push_back(r); });
    }
    bool start() {
        for (int i = 0; i < 600 && !stt->isInitialized(); ++i) world.runFrame(1.0f / 60);
        if (!stt->isInitialized() || stt->recitationUnavailable()) return false;
        stt->bacaayat();
        return true;
    }
    World world;
    VoiceProcessor* vp;
    VoskSpeechToText* stt;
    std::vector<std::string> results;
};

void BM_QueuePushPop(benchmark::State& state) {
    SpscQueue<AudioFramePtr> q;
    const auto frame = std::make_shared<const AudioFrame>(512);
    AudioFramePtr out;
    for (auto _ : state) {
        q.push(frame);
        benchmark::DoNotOptimize(q.tryPop(out));
    }
}
BENCHMARK(BM_QueuePushPop);

void BM_QueueAcrossThreads(benchmark::State& state) {
    constexpr int kBatch = 100000;
    for (auto _ : state) {
        SpscQueue<AudioFramePtr> q;
        const auto frame = std::make_shared<const AudioFrame>(512);
        std::thread producer([&] {
            for (int i = 0; i < kBatch; ++i) q.push(frame);
        });
        AudioFramePtr out;
        for (int got = 0; got < kBatch;)
            if (q.tryPop(out)) ++got;
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_QueueAcrossThreads)->Unit(benchmark::kMillisecond);

void BM_ReadingFrameCost(benchmark::State& state) {
    const fs::path dir = scratch("frame");
    double length = 0;
    const fs::path wav = recitation(dir, length);
    if (wav.empty()) {
        state.SkipWithError("espeak-ng or sox could not be run");
        return;
    }
    LogCapture quiet;
    std::string script;
    for (int i = 0; i < 20; ++i) script += std::to_string(i * 3) + " " + wav.string() + "\n";
    Reading r(dir, script);
    if (!r.start()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    double total = 0;
    std::int64_t frames = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        // Frames as a window has them: 1/60 s apart, so the microphone delivers ~267 samples each.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const auto t0 = Clock::now();
        r.world.runFrame(1.0f / 60);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    state.counters["frame_us"] = total / double(frames) * 1e6;
    state.counters["results"] = double(r.results.size());
}
BENCHMARK(BM_ReadingFrameCost)->Iterations(600)->UseRealTime();

// The driver's own part of a frame while reading, apart from the capture routine: one frame
// handed to the worker (a frame of 1/60 s brings about half of one) and the per-frame result step,
// with the worker recognising on its thread meanwhile.
void BM_DriverStep(benchmark::State& state) {
    const fs::path dir = scratch("step");
    LogCapture quiet;
    Reading r(dir, "");
    if (!r.start()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    auto frame = std::make_shared<AudioFrame>(512);
    for (size_t i = 0; i < frame->size(); ++i) (*frame)[i] = std::int16_t((i * 37) % 2000 - 1000);
    const AudioFramePtr shared = frame;
    for (auto _ : state) {
        r.stt->VoiceProcessorOnOnFrameCaptured(shared);
        r.stt->onFrame();
        // Paced like the microphone, so the worker keeps up as it does in play.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(2000));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DriverStep)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ResultLatency(benchmark::State& state) {
    const fs::path dir = scratch("latency");
    double length = 0;
    const fs::path wav = recitation(dir, length);
    if (wav.empty()) {
        state.SkipWithError("espeak-ng or sox could not be run");
        return;
    }
    LogCapture quiet;
    // The room hears the recitation from 3 s on; start-up is over well before (about 1.2 s).
    constexpr double kSpeechAt = 3.0;
    double latencies = 0;
    int measured = 0;
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        Reading r(dir, std::to_string(kSpeechAt) + " " + wav.string());
        if (!r.start() || r.world.time().unscaledTime() > kSpeechAt - 0.5) {
            state.SkipWithError("the driver did not start in time");
            return;
        }
        // From here frames follow the clock, so the world's time is real time.
        auto last = Clock::now();
        while (r.results.empty() && r.world.time().unscaledTime() < kSpeechAt + 10) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            const auto now = Clock::now();
            r.world.runFrame(float(std::chrono::duration<double>(now - last).count()));
            last = now;
        }
        if (!r.results.empty()) {
            latencies += r.world.time().unscaledTime() - (kSpeechAt + length);
            ++measured;
        }
    }
    state.counters["latency_s"] = measured ? latencies / measured : -1;
}
BENCHMARK(BM_ResultLatency)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstUnpack(benchmark::State& state) {
    const fs::path dir = scratch("unpack");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir / "data");
        state.ResumeTiming();
        Result<std::unique_ptr<ZipArchive>> opened =
            ZipArchive::openFile(kAssets / "speech/model-ayat.zip");
        if (!opened || !(*opened)->extractAll(dir / "data")) {
            state.SkipWithError("the model archive did not unpack");
            return;
        }
    }
}
BENCHMARK(BM_FirstUnpack)->Unit(benchmark::kMillisecond);

}  // namespace
