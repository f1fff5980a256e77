#pragma once
// Small sound files made in code for the audio and microphone tests: WAV in any sample format
// and OGG Vorbis through the encoder.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace samerti::test {

inline constexpr double kPi = 3.14159265358979323846;

enum class WavFormat { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

// A WAV file of interleaved samples in [-1, 1]. `extensible` writes the WAVE_FORMAT_EXTENSIBLE
// header that many tools write for more than two channels or more than 16 bits.
inline std::string makeWav(const std::vector<float>& interleaved, int channels, int rate,
                           WavFormat format, bool extensible = false) {
    const int bits = format == WavFormat::Pcm8      ? 8
                     : format == WavFormat::Pcm16   ? 16
                     : format == WavFormat::Pcm24   ? 24
                     : format == WavFormat::Float64 ? 64
                                                    : 32;
    const bool isFloat = format == WavFormat::Float32 || format == WavFormat::Float64;
    std::string data;
    auto put = [&data](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(char((v >> (8 * i)) & 0xFF));
    };
    for (float f : interleaved) {
        if (format == WavFormat::Float32) {
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            put(u, 4);
        } else if (format == WavFormat::Float64) {
            const double d = f;
            std::uint64_t u;
            std::memcpy(&u, &d, 8);
            put(u, 8);
        } else if (format == WavFormat::Pcm8) {
            put(std::uint64_t(std::lround(f * 127.0f) + 128), 1);
        } else {
            const double scale = std::ldexp(1.0, bits - 1) - 1;
            put(std::uint64_t(std::int64_t(std::llround(f * scale))), bits / 8);
        }
    }
    std::string fmt;
    auto putTo = [](std::string& s, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    const int blockAlign = channels * bits / 8;
    putTo(fmt, extensible ? 0xFFFE : (isFloat ? 3 : 1), 2);
    putTo(fmt, std::uint64_t(channels), 2);
    putTo(fmt, std::uint64_t(rate), 4);
    putTo(fmt, std::uint64_t(rate * blockAlign), 4);
    putTo(fmt, std::uint64_t(blockAlign), 2);
    putTo(fmt, std::uint64_t(bits), 2);
    if (extensible) {
        putTo(fmt, 22, 2);
        putTo(fmt, std::uint64_t(bits), 2);
        putTo(fmt, 0, 4);
        putTo(fmt, isFloat ? 3 : 1, 2);  // the sub-format GUID begins with the format tag
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string file = "RIFF";
    putTo(file, 4 + 8 + fmt.size() + 8 + data.size(), 4);
    file += "WAVE";
    file += "fmt ";
    putTo(file, fmt.size(), 4);
    file += fmt;
    file += "LIST";  // a chunk readers must skip
    putTo(file, 3, 4);
    file += std::string("abc\0", 4);  // odd length, padded
    file += "data";
    putTo(file, data.size(), 4);
    file += data;
    return file;
}

// `seconds` of a sine of `hz` at amplitude 0.5, mono.
inline std::vector<float> sine(double hz, int rate, double seconds, double amplitude = 0.5) {
    std::vector<float> s(size_t(std::llround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2 * kPi * hz * double(i) / rate));
    return s;
}

// A silent mono 16-bit WAV of exactly `samples` samples.
inline std::string silentWav(int samples, int rate) {
    return makeWav(std::vector<float>(size_t(samples), 0.0f), 1, rate, WavFormat::Pcm16);
}

// An OGG Vorbis file of interleaved samples, encoded at quality 0.4.
std::string makeOgg(const std::vector<float>& interleaved, int channels, int rate);

}  // namespace samerti::test
