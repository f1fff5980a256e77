#pragma once
// A microphone script: what a room hears, for scenario tests and headless runs
// (--mic SCRIPT). Each line is "TIME FILE.wav": from TIME seconds of real time since the start
// the room hears that file (a path relative to the script's folder); elsewhere it is silent, and
// files that overlap are heard together. The room goes on whether or not anything records: what
// is said while nothing records is lost, as with a real microphone. '#' starts a comment; blank
// lines are ignored; times never go backwards.
//
//     # the player recites, then a wrong phrase later
//     1.0   qul.wav
//     9.5   salah.wav
//
// A script with a mistake is refused whole, with the file, the line and what is wrong
// ("mic.txt:3: time 2 is before the previous line's time 4").

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

struct MicScriptLine {
    double time = 0;             // seconds of real time since the start, >= 0
    std::vector<float> samples;  // mono
    int sampleRate = 0;
    std::string file;  // as written, for messages
};

// Reads and decodes a script and every file it names.
[[nodiscard]] Result<std::vector<MicScriptLine>> loadMicScript(const std::filesystem::path& script);
// True when `file` looks like a WAV file (starts with "RIFF") rather than a script.
[[nodiscard]] bool isWavFile(const std::filesystem::path& file);

}  // namespace samerti
