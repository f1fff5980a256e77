/*
 * Reads a whole file into memory, walks its RIFF chunks and copies the samples of the first data
 * chunk. The format chunk must come first, since it is what proves that the data can be read as
 * 16-bit mono. The samples are changed only on success and the error only on failure.
 */
#include "tools/asr-eval/Wav.h"

#include <cstring>
#include <fstream>

namespace samerti::asreval {
namespace {

// Puts the bytes together by hand, so the result does not depend on the machine's byte order. The
// top byte is widened first because shifting it as an int could reach the sign bit.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

bool readWav(const std::filesystem::path& path, std::vector<std::int16_t>& samples,
             std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path.string() + ": not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = le32(bytes.data() + at + 4);
        const unsigned char* body = bytes.data() + at + 8;
        const std::size_t available = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really left must cover the 16 read below.
            if (size < 16 || available < 16) {
                error = path.string() + ": truncated format chunk";
                return false;
            }
            const auto format = le16(body);
            const auto channels = le16(body + 2);
            const auto rate = le32(body + 4);
            const auto bits = le16(body + 14);
            if ((format != 1 && format != 0xFFFE) || channels != 1 || rate != 16000 || bits != 16) {
                error = path.string() + ": expected 16-bit PCM, mono, 16000 Hz";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) {
                error = path.string() + ": data before the format chunk";
                return false;
            }
            // Streamed writers leave the size unset; the data then runs to the end of the file.
            const std::size_t length = (size == 0xFFFFFFFFu || size > available) ? available : size;
            // Two bytes make a sample, so an odd last byte is dropped: 5 bytes give 2 samples.
            samples.resize(length / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(le16(body + 2 * i));
            }
            return true;
        }
        at += 8 + size + (size & 1u);
    }
    error = path.string() + ": no audio data";
    return false;
}

}  // namespace samerti::asreval
