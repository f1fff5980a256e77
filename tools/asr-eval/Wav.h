#pragma once
// Reads the recordings asr-eval plays: RIFF WAVE files of 16-bit PCM, mono, 16 kHz.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace samerti::asreval {

// Returns false and sets `error` (naming the file) for a missing file, another format or a
// truncated one.
bool readWav(const std::filesystem::path& path, std::vector<std::int16_t>& samples,
             std::string& error);

}  // namespace samerti::asreval
