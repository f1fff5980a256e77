#pragma once
// How much of a sound is one pure tone: a ringing phone, a kettle's whistle, a test tone or a
// sweep. The acoustic model fits such sounds with some string of phones as it fits anything, and
// the grammar then finds the phrase nearest that string; a voice never puts most of its energy
// into one narrow peak for most of an utterance, since its harmonics, formants and consonants
// spread it.

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace samerti::asr {

class ToneMeter {
public:
    static constexpr int kWindow = 512;  // samples (32 ms at 16 kHz) a frame's spectrum spans

    // Forgets the utterance so far.
    void start();
    // Takes the next samples (16 kHz); a frame is measured every 160 samples once a window is full.
    void push(std::span<const std::int16_t> samples);
    // The median, over the utterance's frames within 20 dB of its loudest, of the share of a
    // frame's energy between 100 Hz and 7 kHz that lies in its strongest peak (the peak's bin and
    // two on each side: the main lobe of a windowed pure tone). About 1 for a pure tone; 0 before
    // any frame.
    [[nodiscard]] double peakShare() const;

private:
    void measure();

    std::array<float, kWindow> ring_{};  // the last kWindow samples, oldest at next_
    std::size_t next_ = 0;
    std::size_t taken_ = 0;       // samples since start()
    std::size_t sinceFrame_ = 0;  // samples since the last frame
    struct Frame {
        float share;
        float level;  // dB
    };
    std::vector<Frame> frames_;
    std::vector<std::complex<double>> spectrum_;  // the frame being measured, kept for its room
};

}  // namespace samerti::asr
