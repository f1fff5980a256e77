#pragma once
// The forest test scene (tests/scenes/hutan-uji.json, played from the build tree as "hutan" so
// recognition results reach the forest controller) with a microphone in the room.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/app/Settings.h"
#include "engine/ui/UiText.h"
#include "game/forest/kontrolhutan.h"
#include "game/speech/VoskSpeechToText.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {

// A synthesised recitation of the build tree ("qul", "malikin", ...).
inline std::filesystem::path utterance(const std::string& name) {
    return std::filesystem::path(SAMERTI_FOREST_SPEECH) / (name + ".wav");
}

// Seconds of sound in a 16 kHz mono 16-bit WAV file.
inline float wavSeconds(const std::filesystem::path& wav) {
    return float(std::filesystem::file_size(wav) - 44) / (16000 * 2);
}

struct ForestSetup {
    std::string micScript = "# a quiet room\n";
    bool tutorialSeen = true;  // the stored "tutorial" exists, as after the first recitation ever
    bool developer = false;
    std::string input;
    float frameDt = 1.0f / 60;
    std::function<void(Scenario&)> beforeLoad;
};

struct Forest {
    Forest(const TempFolder& dir, ForestSetup setup = {})
        : s({.scene = SAMERTI_FOREST_SCENE,
             .input = setup.input,
             .mic = dir.write("mic.txt", setup.micScript).string(),
             .frameDt = setup.frameDt,
             .dataFolder = dir / "data",
             .developer = setup.developer,
             .beforeLoad =
                 [setup](Scenario& sc) {
                     if (setup.tutorialSeen) sc.settings().setFloat("tutorial", 1.0f);
                     if (setup.beforeLoad) setup.beforeLoad(sc);
                 }}),
          hutan(s.get<kontrolhutan>("Player")),
          driver(s.get<VoskSpeechToText>()) {}

    [[nodiscard]] bool shown(const char* name) const { return s.find(name).activeSelf(); }
    [[nodiscard]] std::string text(const char* name) const { return s.get<UiText>(name).text; }
    // Lines written exactly so.
    [[nodiscard]] int lines(const std::string& text) const {
        int n = 0;
        for (const auto& line : s.log()) n += line.text == text;
        return n;
    }
    [[nodiscard]] float timeScale() const { return s.world().time().timeScale(); }
    // Until the recogniser has started (it unpacks and loads its model first).
    [[nodiscard]] bool ready() {
        return s.until([&] { return driver.isInitialized(); }, 15);
    }

    Scenario s;
    kontrolhutan& hutan;
    VoskSpeechToText& driver;
};

}  // namespace samerti::test
