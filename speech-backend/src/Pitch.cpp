/*
 * Estimates one pitch for a whole recording. A first pass measures each frame's level, and a
 * second runs the period search only on frames near the loudest, turning each period found into a
 * frequency. The median of those frequencies is the answer, so a few frames with a wrong period
 * barely move it.
 */
#include "speech-backend/src/Pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace samerti::asr {
namespace {

constexpr int kRate = 16000;
constexpr int kWindow = 480;   // 30 ms
static_assert(kWindow % 8 == 0, "period() sums the window eight samples at a time");
constexpr int kHop = 160;      // 10 ms
constexpr int kMinLag = 32;    // 500 Hz
constexpr int kMaxLag = 267;   // 60 Hz
constexpr double kVoiced = 0.2;
constexpr double kLoudDb = 20.0;

// The frame's period in samples, or 0 when it has none; `x` holds kWindow + kMaxLag samples.
int period(const float* x) {
    std::array<double, kMaxLag + 1> normalised{};
    double sum = 0.0;
    // Starts at 1, not kMinLag, because the running sum needs the shorter lags too.
    for (int lag = 1; lag <= kMaxLag; ++lag) {
        // Eight running sums, so that the compiler can keep them in one vector register.
        std::array<float, 8> d{};
        for (int j = 0; j < kWindow; j += 8) {
            for (int k = 0; k < 8; ++k) {
                const float step = x[j + k] - x[j + k + lag];
                d[static_cast<std::size_t>(k)] += step * step;
            }
        }
        double total = 0.0;
        for (const float part : d) {
            total += part;
        }
        sum += total;
        // Divides this lag's difference by the mean over lags 1 to here: total 30 at lag 100 with
        // sum 20000 gives 0.15, which passes kVoiced. Digital silence leaves sum at 0 and gets
        // 1.0, so it stays unvoiced.
        normalised[static_cast<std::size_t>(lag)] = sum > 0.0 ? total * lag / sum : 1.0;
    }
    for (int lag = kMinLag; lag <= kMaxLag; ++lag) {
        if (normalised[static_cast<std::size_t>(lag)] < kVoiced) {
            while (lag < kMaxLag && normalised[static_cast<std::size_t>(lag) + 1] <
                                        normalised[static_cast<std::size_t>(lag)]) {
                ++lag;
            }
            return lag;
        }
    }
    return 0;
}

}  // namespace

double medianPitch(std::span<const std::int16_t> samples) {
    const auto size = static_cast<int>(samples.size());
    if (size < kWindow + kMaxLag) {
        return 0.0;
    }
    // Each frame needs 747 samples, since the longest lag reads past the window: 16000 samples
    // give 96 frames, the last ending at 15947.
    const int frames = (size - kWindow - kMaxLag) / kHop + 1;
    std::vector<double> levels(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        double energy = 0.0;
        for (int j = 0; j < kWindow; ++j) {
            const double s = samples[static_cast<std::size_t>(f * kHop + j)];
            energy += s * s;
        }
        // The small term keeps the logarithm finite for an all-zero frame, at -90 dB.
        levels[static_cast<std::size_t>(f)] = 10.0 * std::log10(energy / kWindow + 1e-9);
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    const std::vector<float> x(samples.begin(), samples.end());
    std::vector<double> pitches;
    for (int f = 0; f < frames; ++f) {
        if (levels[static_cast<std::size_t>(f)] < loudest - kLoudDb) {
            continue;
        }
        if (const int lag = period(x.data() + static_cast<std::ptrdiff_t>(f) * kHop);
            lag > 0) {
            pitches.push_back(static_cast<double>(kRate) / lag);
        }
    }
    if (pitches.empty()) {
        return 0.0;
    }
    std::sort(pitches.begin(), pitches.end());
    const std::size_t mid = pitches.size() / 2;
    return pitches.size() % 2 == 1 ? pitches[mid] : (pitches[mid - 1] + pitches[mid]) / 2.0;
}

}  // namespace samerti::asr
