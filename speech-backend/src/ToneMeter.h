#pragma once
// How much of a sound is one pure tone: a ringing phone, a kettle's whistle, a test tone or a
// sweep. The acoustic model fits such sounds with some string of phones as it fits anything, and
// the grammar then finds the phrase nearest that string; a voice never puts most of its energy
// into one narrow peak for most of an utterance, since its harmonics, formants and consonants
// spread it.

#include <array>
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
    // The share three quarters of those frames reach (their lower quartile), with three bins on
    // each side of the peak. A sweep is one narrow peak from start to end, even where it moves
    // a bin or more within a frame and a reverberant room trails it, so its lower quartile stays
    // near its median; a voice's share falls with every consonant and every open vowel, however
    // much of some vowels' energy its fundamental holds.
    [[nodiscard]] double steadyPeakShare() const;
    // The median, over the frames within 10 dB of the loudest, of the share in the strongest
    // peak (three bins on each side) where that peak lies at 1 kHz or above, and 0 where it lies
    // below: a phone's ring or a whistle holds its loudest frames whatever noise fills its gaps,
    // and a voice's strongest peak is mostly a harmonic near its pitch or its first formant,
    // under 1 kHz. Not always: through a telephone band, which takes away its lowest harmonics,
    // a high voice can reach a ring's share here.
    [[nodiscard]] double highPeakShare() const;

    // How far the level falls within 30 ms at its steepest, in dB, over the frames at least
    // 12 dB above the utterance's quietest tenth: a reader heard dry falls to the room's quiet
    // at the end of every word within a frame or two (30 dB and more); a room's reverberation
    // trails every word, and noise near the voice's level leaves nowhere to fall, so the level
    // falls far less (under 20 dB in every room we measured). 0 before four frames.
    [[nodiscard]] double sharpestFall() const;

private:
    struct Frame {
        float share;  // in the peak's bin and two on each side
        float wide;   // in the peak's bin and three on each side
        float level;  // dB
        float hz;     // the peak's frequency
    };
    void measure();
    // The `fraction` quantile (0.5: the median) of `of` over the frames within `db` of the
    // loudest; 0 before any frame.
    template <typename Of>
    [[nodiscard]] double quantile(float db, double fraction, Of of) const;

    std::array<float, kWindow> ring_{};  // the last kWindow samples, oldest at next_
    std::size_t next_ = 0;
    std::size_t taken_ = 0;       // samples since start()
    std::size_t sinceFrame_ = 0;  // samples since the last frame
    std::vector<Frame> frames_;
    // The frame being measured, its real and imaginary parts.
    std::array<double, kWindow> re_{};
    std::array<double, kWindow> im_{};
};

}  // namespace samerti::asr
