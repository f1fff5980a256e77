/*
 * Builds the world the recitation tests run in, and makes their speech by running two command-line
 * programs. The constructor adds the app, settings, microphone and task pool, and keeps plain
 * pointers to them for the tests. Time passes only when a test calls for frames.
 */
#include "tests/game/speech/SpeechWorld.h"

#include <gtest/gtest.h>

#include "tools/asr-eval/RunProgram.h"

namespace samerti::test {

namespace fs = std::filesystem;

fs::path synthesise(const TempFolder& dir, const std::string& name, const std::string& text) {
    const fs::path raw = dir / (name + ".raw.wav");
    const fs::path wav = dir / (name + ".wav");
    // The phrase follows "--" so that it is never read as an option. sox runs only if espeak-ng
    // succeeded, and -R keeps its dither repeatable, so equal input gives equal samples.
    if (!asreval::runProgram(
            {"espeak-ng", "-v", "id+m1", "-s", "160", "-w", raw.string(), "--", text}) ||
        !asreval::runProgram({"sox", "-R", raw.string(), "-r", "16000", "-c", "1", "-b", "16",
                              wav.string(), "pad", "0.5", "1.0"})) {
        ADD_FAILURE() << "espeak-ng or sox could not be run (tools/setup.sh installs them)";
        return {};
    }
    return wav;
}

SpeechWorld::SpeechWorld(const TempFolder& dir, const std::string& micScript, bool noMicrophone)
    : world({.assetFolder = fs::path(SAMERTI_BINARY_DIR) / "bin/assets"}) {
    AppConfig config;
    config.dataFolder = dir / "data";
    config.assetFolder = fs::path(SAMERTI_BINARY_DIR) / "bin/assets";
    config.launchAddresses = false;
    app = &world.adoptService(std::make_shared<App>(config));
    settings = &world.addService<Settings>(dir / "data/settings.json");
    if (noMicrophone) {
        mic = &world.addService<Microphone>("none");
    } else {
        const fs::path script = dir.write("mic.txt", micScript + "\n");
        mic = &world.addService<Microphone>("file", script);
    }
    pool = &world.addService<TaskPool>(TaskPoolConfig{.threads = 2, .meetAtFrameEnd = true});
}

void SpeechWorld::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world.runFrame(dt);
}

}  // namespace samerti::test
