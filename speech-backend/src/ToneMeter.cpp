#include "speech-backend/src/ToneMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samerti::asr {
namespace {

constexpr int kHop = 160;  // 10 ms
constexpr double kRate = 16000.0;
constexpr double kLowHz = 100.0;
constexpr double kHighHz = 7000.0;
constexpr std::size_t kLobe = 2;        // bins on each side of a peak that belong to it
constexpr std::size_t kWideLobe = 3;    // the same for steadyPeakShare and highPeakShare
constexpr float kLoudDb = 20.0f;        // frames this far below the loudest do not count
constexpr float kLoudestDb = 10.0f;     // the same for highPeakShare
constexpr float kHighPeakHz = 1000.0f;  // highPeakShare's peaks lie at or above this
constexpr std::size_t kFallFrames = 3;  // sharpestFall: the span of a fall, in frames
constexpr float kFallAboveDb = 12.0f;   // sharpestFall: frames this far above the quiet tenth

using Parts = std::array<double, ToneMeter::kWindow>;

// In-place radix-2 FFT of ToneMeter::kWindow points, held as real and imaginary parts apart.
// The twiddle factors come from a table made once and the butterflies multiply in real
// arithmetic: std::complex's product checks for infinities on every call, and the compiler laid
// its halves out so that each butterfly waited on its own stores, which cost as much as the rest
// of the meter.
void fft(Parts& re, Parts& im) {
    constexpr std::size_t n = ToneMeter::kWindow;
    static const auto twiddles = [] {
        std::array<std::array<double, n / 2>, 2> t{};
        for (std::size_t k = 0; k < n / 2; ++k) {
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
            t[0][k] = std::cos(angle);
            t[1][k] = std::sin(angle);
        }
        return t;
    }();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const std::size_t stride = n / len;
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const double wr = twiddles[0][k * stride];
                const double wi = twiddles[1][k * stride];
                const std::size_t x = i + k;
                const std::size_t y = x + half;
                const double vr = re[y] * wr - im[y] * wi;
                const double vi = re[y] * wi + im[y] * wr;
                re[y] = re[x] - vr;
                im[y] = im[x] - vi;
                re[x] += vr;
                im[x] += vi;
            }
        }
    }
}

const std::array<double, ToneMeter::kWindow>& hann() {
    static const auto window = [] {
        std::array<double, ToneMeter::kWindow> w{};
        for (std::size_t i = 0; i < w.size(); ++i) {
            w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                        static_cast<double>(w.size() - 1));
        }
        return w;
    }();
    return window;
}

}  // namespace

void ToneMeter::start() {
    ring_.fill(0.0f);
    next_ = 0;
    taken_ = 0;
    sinceFrame_ = 0;
    frames_.clear();
}

void ToneMeter::push(std::span<const std::int16_t> samples) {
    for (const std::int16_t s : samples) {
        ring_[next_] = static_cast<float>(s);
        next_ = (next_ + 1) % ring_.size();
        ++taken_;
        if (++sinceFrame_ >= kHop && taken_ >= ring_.size()) {
            sinceFrame_ = 0;
            measure();
        }
    }
}

void ToneMeter::measure() {
    const auto& window = hann();
    for (std::size_t i = 0; i < ring_.size(); ++i) {
        re_[i] = ring_[(next_ + i) % ring_.size()] * window[i];
    }
    im_.fill(0.0);
    fft(re_, im_);
    auto power = [&](std::size_t b) { return re_[b] * re_[b] + im_[b] * im_[b]; };
    const double binHz = kRate / static_cast<double>(ring_.size());
    const auto low = static_cast<std::size_t>(std::ceil(kLowHz / binHz));
    const auto high = static_cast<std::size_t>(std::floor(kHighHz / binHz));
    double total = 0.0;
    std::size_t peak = low;
    for (std::size_t b = low; b <= high; ++b) {
        total += power(b);
        if (power(b) > power(peak)) {
            peak = b;
        }
    }
    auto lobe = [&](std::size_t side) {
        double sum = 0.0;
        const std::size_t from = peak >= low + side ? peak - side : low;
        for (std::size_t b = from; b <= std::min(high, peak + side); ++b) {
            sum += power(b);
        }
        return total > 0.0 ? static_cast<float>(sum / total) : 0.0f;
    };
    frames_.push_back({lobe(kLobe), lobe(kWideLobe),
                       static_cast<float>(10.0 * std::log10(total + 1e-9)),
                       static_cast<float>(static_cast<double>(peak) * binHz)});
}

template <typename Of>
double ToneMeter::quantile(float db, double fraction, Of of) const {
    if (frames_.empty()) {
        return 0.0;
    }
    float loudest = frames_.front().level;
    for (const Frame& f : frames_) {
        loudest = std::max(loudest, f.level);
    }
    std::vector<float> values;
    for (const Frame& f : frames_) {
        if (f.level > loudest - db) {
            values.push_back(of(f));
        }
    }
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(
                                         fraction * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

double ToneMeter::peakShare() const {
    return quantile(kLoudDb, 0.5, [](const Frame& f) { return f.share; });
}

double ToneMeter::steadyPeakShare() const {
    return quantile(kLoudDb, 0.25, [](const Frame& f) { return f.wide; });
}

double ToneMeter::highPeakShare() const {
    return quantile(kLoudestDb, 0.5,
                    [](const Frame& f) { return f.hz >= kHighPeakHz ? f.wide : 0.0f; });
}

double ToneMeter::sharpestFall() const {
    if (frames_.size() <= kFallFrames) {
        return 0.0;
    }
    std::vector<float> levels;
    levels.reserve(frames_.size());
    for (const Frame& f : frames_) {
        levels.push_back(f.level);
    }
    const auto tenth = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 10);
    std::nth_element(levels.begin(), tenth, levels.end());
    const float quiet = *tenth;
    float fall = 0.0f;
    for (std::size_t i = 0; i + kFallFrames < frames_.size(); ++i) {
        if (frames_[i].level >= quiet + kFallAboveDb) {
            fall = std::max(fall, frames_[i].level - frames_[i + kFallFrames].level);
        }
    }
    return fall;
}

}  // namespace samerti::asr
