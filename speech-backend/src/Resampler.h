#pragma once
// Scales every frequency of a stream of 16 kHz samples by a factor, as a longer or shorter vocal
// tract and a lower or higher voice move a reader's spectrum: the samples are read at `factor`
// input samples per output sample (band-limited interpolation), so the output lasts 1/factor as
// long, as if played at another speed. Below 1 a child's formants come down towards a man's and
// the reading sounds slower.

#include <cstdint>
#include <span>
#include <vector>

namespace samerti::asr {

class Resampler {
public:
    static constexpr int kHalfTaps = 16;  // input samples on each side of an output sample

    explicit Resampler(double factor);

    // Forgets the stream so far.
    void reset();
    // Appends to `out` every output sample that the input so far determines (each needs
    // kHalfTaps input samples after it).
    void push(std::span<const std::int16_t> samples, std::vector<std::int16_t>& out);

private:
    double factor_;
    double cutoff_;             // the interpolating low-pass's, 1 being the input's Nyquist
    std::vector<float> input_;  // input samples from input_[0] = stream sample start_
    std::int64_t start_ = 0;
    std::int64_t produced_ = 0;  // output samples so far
};

}  // namespace samerti::asr
