#include <algorithm>
#include <cmath>

#include "engine/mic/Microphone.h"

namespace samerti {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Zero crossings of the filter on each side of a sample, at the lower of the two rates.
constexpr double kZeroCrossings = 12;
}  // namespace

std::vector<float> resample(std::span<const float> samples, int fromRate, int toRate) {
    const auto inRange = [](int rate) { return rate >= kMinMicRate && rate <= kMaxMicRate; };
    if (!inRange(fromRate) || !inRange(toRate)) return {};
    if (fromRate == toRate || samples.empty()) return {samples.begin(), samples.end()};
    const double ratio = double(toRate) / fromRate;
    // Going down, the filter narrows to the new rate's half so nothing above it folds back.
    const double cutoff = std::min(1.0, ratio);
    const double halfWidth = kZeroCrossings / cutoff;  // in input samples
    const auto inCount = static_cast<long long>(samples.size());
    const auto outCount = static_cast<long long>(std::floor(double(inCount) * ratio));
    std::vector<float> out(size_t(std::max(0LL, outCount)));
    for (long long i = 0; i < outCount; ++i) {
        const double t = double(i) / ratio;  // where this output sample lies in the input
        const long long first = std::max(0LL, static_cast<long long>(std::ceil(t - halfWidth)));
        const long long last =
            std::min(inCount - 1, static_cast<long long>(std::floor(t + halfWidth)));
        double sum = 0, weights = 0;
        for (long long k = first; k <= last; ++k) {
            const double x = t - double(k);
            const double sx = kPi * cutoff * x;
            const double sinc = x == 0 ? 1.0 : std::sin(sx) / sx;
            const double window = 0.5 + 0.5 * std::cos(kPi * x / halfWidth);  // Hann
            const double w = sinc * window;
            sum += w * samples[size_t(k)];
            weights += w;
        }
        // Dividing by the weights keeps a constant signal constant, at the edges too.
        out[size_t(i)] = weights != 0 ? float(std::clamp(sum / weights, -1.0, 1.0)) : 0.0f;
    }
    return out;
}

}  // namespace samerti
