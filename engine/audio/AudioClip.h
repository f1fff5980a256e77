#pragma once
// AudioClip: a decoded sound, held in memory as interleaved float samples in [-1, 1].
//
// Files are WAV (PCM 8, 16, 24 or 32-bit integer, 32 or 64-bit float) or OGG Vorbis; the kind is
// told by the file's contents, not its name. The Audio service sets decodeAudioFile as the loader
// of AudioClip on world.assets(), so scene fields of type Asset<AudioClip> load through it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

class AudioClip {
public:
    // `interleaved` holds channels × samples values; channels >= 1, sampleRate >= 1 (per second).
    AudioClip(int channels, int sampleRate, std::vector<float> interleaved);

    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    // Samples per channel.
    [[nodiscard]] std::int64_t samples() const { return samples_; }
    // Seconds: samples / sampleRate.
    [[nodiscard]] double length() const { return double(samples_) / sampleRate_; }
    // Interleaved samples, channels() values per sample, each in [-1, 1].
    [[nodiscard]] std::span<const float> data() const { return data_; }

private:
    int channels_;
    int sampleRate_;
    std::int64_t samples_;
    std::vector<float> data_;
};

// Decodes a WAV or OGG Vorbis file; a failure says why ("WAV: no data chunk", "not a WAV or OGG
// Vorbis file") and the caller names the file.
[[nodiscard]] Result<std::shared_ptr<const AudioClip>> decodeAudioFile(
    const std::filesystem::path& file);
// The same, from the bytes of a file already in memory.
[[nodiscard]] Result<std::shared_ptr<const AudioClip>> decodeAudio(
    std::span<const std::byte> bytes);

}  // namespace samerti
