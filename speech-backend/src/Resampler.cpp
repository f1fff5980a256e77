#include "speech-backend/src/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samerti::asr {

namespace {

// A windowed sinc low-pass at `cutoff` (1 = the input's Nyquist frequency) at distance x input
// samples from its centre. Blackman's window: its side lobes lie 58 dB down, so what the
// cut-off removes stays removed.
double kernel(double x, double cutoff) {
    const double span = Resampler::kHalfTaps;
    if (std::abs(x) >= span) {
        return 0.0;
    }
    const double t = std::numbers::pi * x / span;
    const double window = 0.42 + 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t);
    const double arg = std::numbers::pi * cutoff * x;
    const double sinc = std::abs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
    return cutoff * sinc * window;
}

}  // namespace

Resampler::Resampler(double factor)
    : factor_(factor),
      // Read quicker than it came (a factor above 1), the output's band is narrower than the
      // input's: what would fold over its Nyquist frequency is filtered out first.
      // A little inside the band, so that the filter's slope lies below the Nyquist frequency
      // (the acoustic model hears nothing above 6.8 kHz).
      cutoff_(0.95 * std::min(1.0, 1.0 / factor)) {}

void Resampler::reset() {
    input_.clear();
    start_ = 0;
    produced_ = 0;
}

void Resampler::push(std::span<const std::int16_t> samples, std::vector<std::int16_t>& out) {
    input_.insert(input_.end(), samples.begin(), samples.end());
    const std::int64_t available = start_ + static_cast<std::int64_t>(input_.size());
    for (;;) {
        const double at = static_cast<double>(produced_) * factor_;  // in stream samples
        const auto centre = static_cast<std::int64_t>(std::floor(at));
        if (centre + kHalfTaps >= available) {
            break;
        }
        double sum = 0.0;
        double weight = 0.0;
        for (std::int64_t k = centre - kHalfTaps + 1; k <= centre + kHalfTaps; ++k) {
            const double h = kernel(at - static_cast<double>(k), cutoff_);
            weight += h;
            if (k >= start_) {  // before the stream began: silence
                sum += h * input_[static_cast<std::size_t>(k - start_)];
            }
        }
        // Normalised so that a steady level stays the level it was.
        const double value = weight > 0.0 ? sum / weight : 0.0;
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
        ++produced_;
    }
    // Keep what the next output samples still reach back to.
    const double next = static_cast<double>(produced_) * factor_;
    const std::int64_t keepFrom =
        std::max(start_, static_cast<std::int64_t>(std::floor(next)) - kHalfTaps);
    input_.erase(input_.begin(), input_.begin() + (keepFrom - start_));
    start_ = keepFrom;
}

}  // namespace samerti::asr
