#pragma once
// A world for the recitation's tests: the host's data and asset folders (the build's assets,
// with the packed model archive), settings, a microphone that hears a script, and the task
// pool meeting each frame's end as in headless runs. Speech is synthesised with espeak-ng.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "engine/tasks/TaskPool.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {

// A WAV file of `text` spoken by espeak-ng at 16 kHz with 0.5 s of silence before and 1 s
// after; empty path (and a test failure) when espeak-ng or sox cannot run.
[[nodiscard]] std::filesystem::path synthesise(const TempFolder& dir, const std::string& name,
                                               const std::string& text);

class SpeechWorld {
public:
    // `micScript` holds the lines of a microphone script (empty: a silent room); with
    // `noMicrophone` there is no device at all.
    explicit SpeechWorld(const TempFolder& dir, const std::string& micScript = "",
                         bool noMicrophone = false);

    void frames(int n, float dt = 1.0f / 60);

    World world;
    App* app = nullptr;
    Settings* settings = nullptr;
    Microphone* mic = nullptr;
    TaskPool* pool = nullptr;
};

}  // namespace samerti::test
