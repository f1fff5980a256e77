#include "speech-backend/src/ToneMeter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace samerti::asr {
namespace {

constexpr int kHop = 160;  // 10 ms
constexpr double kRate = 16000.0;
constexpr double kLowHz = 100.0;
constexpr double kHighHz = 7000.0;
constexpr std::size_t kLobe = 2;  // bins on each side of a peak that belong to it
constexpr double kLoudDb = 20.0;  // frames this far below the loudest do not count

// In-place radix-2 FFT of a power-of-two length.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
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
    spectrum_.resize(ring_.size());
    for (std::size_t i = 0; i < ring_.size(); ++i) {
        spectrum_[i] = ring_[(next_ + i) % ring_.size()] * window[i];
    }
    fft(spectrum_);
    const double binHz = kRate / static_cast<double>(ring_.size());
    const auto low = static_cast<std::size_t>(std::ceil(kLowHz / binHz));
    const auto high = static_cast<std::size_t>(std::floor(kHighHz / binHz));
    double total = 0.0;
    std::size_t peak = low;
    for (std::size_t b = low; b <= high; ++b) {
        total += std::norm(spectrum_[b]);
        if (std::norm(spectrum_[b]) > std::norm(spectrum_[peak])) {
            peak = b;
        }
    }
    double lobe = 0.0;
    const std::size_t from = peak >= low + kLobe ? peak - kLobe : low;
    for (std::size_t b = from; b <= std::min(high, peak + kLobe); ++b) {
        lobe += std::norm(spectrum_[b]);
    }
    const double share = total > 0.0 ? lobe / total : 0.0;
    frames_.push_back(
        {static_cast<float>(share), static_cast<float>(10.0 * std::log10(total + 1e-9))});
}

double ToneMeter::peakShare() const {
    if (frames_.empty()) {
        return 0.0;
    }
    float loudest = frames_.front().level;
    for (const Frame& f : frames_) {
        loudest = std::max(loudest, f.level);
    }
    std::vector<float> shares;
    for (const Frame& f : frames_) {
        if (f.level > loudest - kLoudDb) {
            shares.push_back(f.share);
        }
    }
    const auto middle = shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2);
    std::nth_element(shares.begin(), middle, shares.end());
    return *middle;
}

}  // namespace samerti::asr
