#pragma once
// How high a voice is: its fundamental frequency, which tells a child, whose formants lie far
// above a grown reader's, from a man (a woman's lies between them, and overlaps both).

#include <cstdint>
#include <span>

namespace samerti::asr {

// The median pitch in Hz of 16 kHz `samples` over their voiced frames within 20 dB of the
// loudest: 30 ms frames every 10 ms, each frame's period by YIN (the first lag between 2 and
// 16.7 ms, 500 to 60 Hz, whose cumulative mean normalised difference falls under 0.2, taken down
// to its local minimum). Unvoiced frames (noise, most consonants) find no such lag and count for
// nothing; 0 when no frame is voiced.
[[nodiscard]] double medianPitch(std::span<const std::int16_t> samples);

}  // namespace samerti::asr
