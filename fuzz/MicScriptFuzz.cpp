// Microphone scripts (--mic SCRIPT): a script is read with the sound files it names or refused
// with its line. The files it may name sit beside it: a short good WAV, a damaged one
// and one that is not there. Inputs naming other folders are skipped: reading what a developer
// points at elsewhere is the script's job, and /dev/zero would only measure the disk.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mic/MicScript.h"
#include "fuzz/FuzzSupport.h"

using namespace samerti;

namespace {

std::string wavFile(int rate, const std::vector<std::int16_t>& samples) {
    auto u32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, std::uint16_t v) {
        s.push_back(char(v & 0xff));
        s.push_back(char(v >> 8));
    };
    const auto bytes = std::uint32_t(samples.size() * 2);
    std::string s = "RIFF";
    u32(s, 36 + bytes);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, 1);
    u32(s, std::uint32_t(rate));
    u32(s, std::uint32_t(rate * 2));
    u16(s, 2);
    u16(s, 16);
    s += "data";
    u32(s, bytes);
    for (std::int16_t v : samples) u16(s, std::uint16_t(v));
    return s;
}

const std::filesystem::path& room() {
    static const std::filesystem::path folder = [] {
        std::vector<std::int16_t> tone(1600);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::int16_t(8000 * std::sin(double(i) * 0.2));
        fuzz::writeFile("room/a.wav", wavFile(16000, tone));
        fuzz::writeFile("room/b.wav", wavFile(44100, tone));
        fuzz::writeFile("room/rusak.wav", wavFile(16000, tone).substr(0, 30));
        return fuzz::scratch() / "room";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos)
        return 0;
    const auto script = room() / "mic.txt";
    fuzz::writeFile("room/mic.txt", text);
    const Result<std::vector<MicScriptLine>> lines = loadMicScript(script);
    if (!lines) {
        if (lines.error().empty()) std::abort();
        return 0;
    }
    double previous = 0;
    for (const MicScriptLine& line : *lines) {
        if (!(line.time >= previous) || line.sampleRate <= 0) std::abort();
        previous = line.time;
    }
    return 0;
}
