// What the recogniser's measures of a sound cost it, on one second of a voice's worth of audio:
// the tone checks (ToneMeter: max-peak-share, max-steady-peak-share, max-high-peak-share), a
// spectrum every 10 ms and the three shares read at its end; and the pitch that high-voice-pitch
// reads once per utterance from its first second (medianPitch). Against the real-time factor's
// 0.05, a second of audio may cost 50 ms of recognition in all.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "speech-backend/src/Pitch.h"
#include "speech-backend/src/ToneMeter.h"

namespace {

// A second of a buzz with harmonics at 140 Hz: it stands in for a voice, since neither measure's
// work depends on the sound but for the frames loud and voiced enough to be measured for pitch,
// and every frame of a buzz is.
std::vector<std::int16_t> buzzSecond() {
    std::vector<std::int16_t> second(16000);
    for (std::size_t i = 0; i < second.size(); ++i) {
        double v = 0.0;
        for (int h = 1; h <= 20; ++h) {
            v +=
                std::sin(2.0 * std::numbers::pi * 140.0 * h * static_cast<double>(i) / 16000.0) / h;
        }
        second[i] = static_cast<std::int16_t>(3000.0 * v);
    }
    return second;
}

void BM_ToneMeterSecond(benchmark::State& state) {
    const std::vector<std::int16_t> second = buzzSecond();
    samerti::asr::ToneMeter meter;
    for (auto _ : state) {
        meter.start();
        for (std::size_t at = 0; at < second.size(); at += 160) {
            meter.push(std::span(second).subspan(at, 160));
        }
        benchmark::DoNotOptimize(meter.peakShare());
        benchmark::DoNotOptimize(meter.steadyPeakShare());
        benchmark::DoNotOptimize(meter.highPeakShare());
    }
}
BENCHMARK(BM_ToneMeterSecond)->Unit(benchmark::kMillisecond);

void BM_MedianPitchSecond(benchmark::State& state) {
    const std::vector<std::int16_t> second = buzzSecond();
    for (auto _ : state) {
        benchmark::DoNotOptimize(samerti::asr::medianPitch(second));
    }
}
BENCHMARK(BM_MedianPitchSecond)->Unit(benchmark::kMillisecond);

}  // namespace
