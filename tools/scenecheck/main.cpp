// scenecheck: builds every scene and template of an asset folder without running them and reports
// each one that would not load, with the message a load would give. Exit code 0 when all are sound.
//
//     scenecheck ASSET_DIR              the asset folder's scenes and templates
//     scenecheck ASSET_DIR SCENE_DIR    the scenes of another folder (tests/scenes), built with
//                                       the asset folder's clips, sounds and templates

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>  // getpid

#include "engine/core/Log.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Host.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;
using namespace samerti;

namespace {

std::vector<fs::path> jsonFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: scenecheck ASSET_DIR [SCENE_DIR]\n");
        return 2;
    }
    const fs::path assets = argv[1];
    const fs::path sceneDir = argc == 3 ? fs::path(argv[2]) : fs::path();
    registerEngineTypes();
    registerGameTypes();

    // The checker reports through its own output; the engine's log lines stay quiet.
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    int checked = 0;
    int broken = 0;
    auto report = [&](const Result<void>& checkedOne) {
        ++checked;
        if (checkedOne) return;
        ++broken;
        std::printf("%s\n", checkedOne.error().c_str());
    };

    // Each file is built in a world with the services of a headless run: they bring the loaders
    // of the assets that scenes name (clips, sounds, sprites, fonts).
    HostOptions headless;
    headless.headless = true;
    auto makeWorld = [&] {
        auto world = std::make_unique<World>(WorldConfig{.assetFolder = assets});
        (void)addEngineServices(*world, headless, nullptr);  // headless: cannot fail
        return world;
    };

    std::error_code ec;
    const fs::path dataFolder =
        fs::temp_directory_path(ec) / ("scenecheck-" + std::to_string(getpid()));
    struct RemoveAfter {
        fs::path folder;
        ~RemoveAfter() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removeAfter{dataFolder};

    // Each scene is checked at its own path (sub-folders too), then loaded for real once sound:
    // the navigation surface is built only by a load, and what it refuses (a level too large
    // for one surface) is a content mistake as well.
    auto checkScene = [&](const fs::path& file, const fs::path& root) {
        const std::string label = file.lexically_relative(root).generic_string();
        Result<void> sound = makeWorld()->scenes().checkFile(file, label);
        if (!sound) return report(sound);
        // Loaded as a headless run loads it, with every service of one (settings in a data
        // folder of the checker's own, thrown away after).
        HostOptions run = headless;
        run.assetDir = assets.string();
        run.dataDir = dataFolder.string();
        World world({.assetFolder = assets});
        LogCapture capture;
        if (Result<HostServices> services = addHostServices(world, run, makeHostApp(run), nullptr);
            !services)
            return report(services.failure());
        world.scenes().loadFileNow(file, label);
        for (const LogCapture::Line& line : capture.lines())
            if (line.level == LogLevel::Error && line.text.starts_with("navigation:"))
                return report(fail("scene " + label + ": " + line.text));
        report(ok());
    };
    if (!sceneDir.empty()) {
        if (!fs::is_directory(sceneDir)) {
            std::fprintf(stderr, "scenecheck: %s is not a folder\n", sceneDir.string().c_str());
            return 2;
        }
        for (const fs::path& file : jsonFiles(sceneDir)) checkScene(file, sceneDir);
    } else {
        for (const fs::path& file : jsonFiles(assets / "scenes"))
            checkScene(file, assets / "scenes");
    }
    for (const fs::path& file : jsonFiles(sceneDir.empty() ? assets / "templates" : fs::path())) {
        auto world = makeWorld();
        // Lexically: the build's asset folders are links into the source tree.
        const std::string path = file.lexically_relative(assets).generic_string();
        Result<Asset<Template>> tmpl = world->assets().load<Template>(path);
        if (!tmpl) {
            report(tmpl.failure());
            continue;
        }
        LogCapture capture;
        const bool built = world->instantiate(*tmpl, {}, {}) != nullptr;
        report(built ? ok()
                     : fail(capture.lines().empty() ? "template " + path + " does not build"
                                                    : capture.lines().front().text));
    }
    Log::removeSink(quiet);
    std::printf("scenecheck: %d checked, %d with problems\n", checked, broken);
    return broken == 0 ? 0 : 1;
}
