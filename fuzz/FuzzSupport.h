#pragma once
// What the fuzz targets share: a scratch folder of their own for the files a loader reads, and a
// quiet log (every rejected input logs a line; libFuzzer's own output is what matters).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>  // getpid

#include "engine/core/Log.h"

namespace samerti::fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("samerti-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Log::addSink([](LogLevel, std::string_view) {});
        // The folder goes with the process, however the run ends but a crash.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return dir;
    }();
    return folder;
}

inline std::filesystem::path writeFile(const std::filesystem::path& relative,
                                       std::string_view bytes) {
    const std::filesystem::path file = scratch() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

}  // namespace samerti::fuzz
