/*
 * Turns the bytes of a sound file into an AudioClip of interleaved floats. decodeAudioFile reads
 * the whole file into memory and passes it to decodeAudio, which picks the WAV or the Vorbis
 * decoder by the first four bytes. The WAV path walks the chunks first and converts samples
 * afterwards. The Vorbis path lets vorbisfile pull the bytes through a cursor in memory and
 * interleaves each block it hands back. Input that a decoder rejects comes back as a fail() result
 * with the reason.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <vorbis/vorbisfile.h>

namespace samerti {

// samples_ is computed from interleaved.size() before data_ takes the vector over, which relies on
// the order in which the members are declared. Raising channels to at least 1 also keeps that
// division from dividing by zero.
AudioClip::AudioClip(int channels, int sampleRate, std::vector<float> interleaved)
    : channels_(std::max(1, channels)),
      sampleRate_(std::max(1, sampleRate)),
      samples_(std::int64_t(interleaved.size()) / channels_),
      data_(std::move(interleaved)) {
    // Drops a trailing incomplete sample: 7 values in stereo give 7 / 2 = 3 samples, so 6 values
    // stay.
    data_.resize(size_t(samples_ * channels_));
}

namespace {

// Builds the value from little-endian bytes by shifting, so neither the host's byte order nor the
// alignment of p matters. Four bytes must be readable at p.
std::uint32_t readU32(const std::byte* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t readU16(const std::byte* p) {
    return std::uint16_t(std::uint16_t(p[0]) | std::uint16_t(p[1]) << 8);
}
bool tagIs(const std::byte* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// One sample of `bits` bits (PCM integer or float) at p, as a float in [-1, 1].
float decodeSample(const std::byte* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::uint32_t u = readU32(p);
            std::memcpy(&f, &u, 4);
            return std::clamp(f, -1.0f, 1.0f);
        }
        // decodeWav admits only 32 and 64 bits for float, so this is the 64-bit case and reads 8
        // bytes.
        std::uint64_t u = std::uint64_t(readU32(p)) | std::uint64_t(readU32(p + 4)) << 32;
        double d;
        std::memcpy(&d, &u, 8);
        return float(std::clamp(d, -1.0, 1.0));
    }
    switch (bits) {
    case 8: return (float(std::uint8_t(p[0])) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16: return float(std::int16_t(readU16(p))) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the word so that the shift back down by 8 carries the
        // sign: FF FF FF becomes 0xFFFFFF00, then -1.
        std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                      std::uint32_t(p[2]) << 24) >>
                         8;
        return float(v) / 8388608.0f;
    }
    // Divides in double because a float cannot hold every 32-bit integer exactly; only the result
    // is rounded.
    default: return float(double(std::int32_t(readU32(p))) / 2147483648.0);
    }
}

Result<std::shared_ptr<const AudioClip>> decodeWav(std::span<const std::byte> bytes) {
    // The size test comes first, since the tag is read from bytes 8 to 11.
    if (bytes.size() < 12 || !tagIs(bytes.data() + 8, "WAVE")) return fail("WAV: no WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::byte* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::byte* chunk = bytes.data() + at;
        const size_t size = readU32(chunk + 4);
        // Cannot wrap below zero, because the loop condition guarantees that the 8-byte chunk
        // header fits.
        const size_t available = bytes.size() - at - 8;
        if (tagIs(chunk, "fmt ")) {
            if (size < 16 || size > available) return fail("WAV: broken fmt chunk");
            format = readU16(chunk + 8);
            channels = readU16(chunk + 10);
            rate = int(readU32(chunk + 12));
            bits = readU16(chunk + 22);
            if (format == 0xFFFE) {  // extensible: the real format is the sub-format's first word
                // The sub-format word sits at bytes 24 and 25 of the chunk's body, beyond the 16
                // bytes checked above.
                if (size < 26) return fail("WAV: broken fmt chunk");
                format = readU16(chunk + 32);
            }
        } else if (tagIs(chunk, "data")) {
            samples = chunk + 8;
            // Writers that stream leave the size at 0 or too large; take what is there.
            sampleBytes = (size == 0 || size > available) ? available : size;
        }
        // A chunk of 5 bytes moves the cursor by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    // Checked after the walk, so the fmt and data chunks may come in either order.
    if (format == 0) return fail("WAV: no fmt chunk");
    if (!samples) return fail("WAV: no data chunk");
    const bool isFloat = format == 3;
    if (format != 1 && !isFloat)
        return fail("WAV: format " + std::to_string(format) +
                    " is not supported (PCM or float only)");
    if (channels < 1) return fail("WAV: no channels");
    // A rate too large for int turned negative in the conversion and is refused here too.
    if (rate < 1) return fail("WAV: sample rate 0");
    const bool bitsOk = isFloat ? (bits == 32 || bits == 64)
                                : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk)
        return fail("WAV: " + std::to_string(bits) + "-bit " + (isFloat ? "float" : "PCM") +
                    " samples are not supported");
    const size_t step = size_t(bits / 8);
    // Rounds down to whole samples for all channels: 10 bytes of 16-bit stereo are 5 values, then
    // 5 / 2 * 2 = 4.
    const size_t count = sampleBytes / step / size_t(channels) * size_t(channels);
    std::vector<float> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = decodeSample(samples + i * step, bits, isFloat);
    return std::make_shared<AudioClip>(channels, rate, std::move(data));
}

// vorbisfile reads through callbacks; this is the cursor over the bytes in memory.
struct MemoryReader {
    std::span<const std::byte> bytes;
    size_t at = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    // Stops at the end of the bytes; at the end n is 0, which vorbisfile takes as end of file. The
    // subtraction relies on seekMemory never moving the cursor past the end.
    const size_t n = std::min(size * count, r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(r->at)
                                            : ogg_int64_t(r->bytes.size());
    const ogg_int64_t to = base + offset;
    // The position just past the last byte is allowed, because vorbisfile seeks to the end to
    // learn the length. A refused seek leaves the cursor where it was.
    if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
    r->at = size_t(to);
    return 0;
}

long tellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->at); }

// Owns an open vorbisfile stream.
class VorbisStream {
public:
    explicit VorbisStream(std::span<const std::byte> bytes) : reader_{bytes} {}
    ~VorbisStream() {
        if (open_) ov_clear(&file_);
    }
    // Once open, file_ keeps a pointer to reader_ in this same object, so a copy would read
    // through the original's cursor.
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    int open() {
        // There is no close callback because the reader only borrows the bytes; they must outlive
        // the stream.
        const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
        const int result = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks);
        // ov_clear is due only after a successful open; vorbisfile cleans up after a failed one
        // itself.
        open_ = result == 0;
        return result;
    }
    OggVorbis_File& file() { return file_; }

private:
    MemoryReader reader_;
    OggVorbis_File file_{};
    bool open_ = false;
};

Result<std::shared_ptr<const AudioClip>> decodeOgg(std::span<const std::byte> bytes) {
    VorbisStream stream(bytes);
    if (const int result = stream.open(); result != 0)
        return fail(result == OV_ENOTVORBIS ? "OGG: not a Vorbis stream"
                                            : "OGG: broken Vorbis headers");
    const vorbis_info* info = ov_info(&stream.file(), -1);
    if (!info || info->channels < 1 || info->rate < 1) return fail("OGG: no audio stream");
    const int channels = info->channels;
    const int rate = int(info->rate);
    std::vector<float> data;
    // Only saves reallocations. A total that is unknown comes back negative and is skipped.
    if (const ogg_int64_t total = ov_pcm_total(&stream.file(), -1); total > 0)
        data.reserve(size_t(total) * size_t(channels));
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&stream.file(), &pcm, 4096, &section);
        if (got == 0) break;
        // OV_HOLE is negative as well, so it must be tested before the general error check.
        if (got == OV_HOLE) continue;  // a gap in the stream: skip it, as players do
        if (got < 0) return fail("OGG: broken Vorbis data");
        // A chained file can change its format between sections, but a clip has one channel count
        // for all its interleaved data.
        if (ov_info(&stream.file(), section)->channels != channels)
            return fail("OGG: the channel count changes inside the file");
        // vorbisfile gives one array per channel, valid only until the next read, so the values
        // are copied at once: left 0, right 0, left 1, right 1 for stereo.
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c) data.push_back(std::clamp(pcm[c][i], -1.0f, 1.0f));
    }
    return std::make_shared<AudioClip>(channels, rate, std::move(data));
}

}  // namespace

Result<std::shared_ptr<const AudioClip>> decodeAudio(std::span<const std::byte> bytes) {
    if (bytes.size() >= 4 && tagIs(bytes.data(), "RIFF")) return decodeWav(bytes);
    if (bytes.size() >= 4 && tagIs(bytes.data(), "OggS")) return decodeOgg(bytes);
    return fail("not a WAV or OGG Vorbis file");
}

Result<std::shared_ptr<const AudioClip>> decodeAudioFile(const std::filesystem::path& file) {
    // A folder opens as a stream on this platform, and reading it throws.
    std::error_code ec;
    // With ec given, a failed query returns false instead of throwing, and opening the file then
    // reports the problem.
    if (std::filesystem::is_directory(file, ec)) return fail("is a folder, not a sound file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot be read");
    // The span only borrows text, which lives until decoding has returned a clip with samples of
    // its own.
    return decodeAudio(std::as_bytes(std::span(text)));
}

}  // namespace samerti
