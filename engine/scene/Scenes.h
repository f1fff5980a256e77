#pragma once
// Scenes: switching the world from one scene to another, by name. A scene is
// assets/scenes/NAME.json (format in SceneFile.h).
//
// load() switches at the end of the current frame. loadAsync() builds the next scene in slices
// over the following frames while the current one keeps running, reporting progress from 0 to
// 0.9; once built (progress 0.9) and allowed, it replaces the current scene at the end of a frame
// and reports done. Objects kept across loads stay; everything else of the old scene goes first
// (onDisable, onDestroy), then the new scene's components are created.
//
// A scene that cannot be read or built is named in one logged error and the current scene stays.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Result.h"

namespace samerti {

class World;

class SceneLoad {
public:
    // 0 to 0.9 while loading, 0.9 while waiting for activation, 1 once the scene is active.
    [[nodiscard]] float progress() const { return progress_; }
    // The scene has replaced the previous one (or the load failed).
    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] bool failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& sceneName() const { return name_; }

    // While false, a built scene waits at progress 0.9.
    bool allowActivation = true;

private:
    friend class Scenes;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
};

class Scenes {
public:
    explicit Scenes(World& world);
    ~Scenes();
    Scenes(const Scenes&) = delete;
    Scenes& operator=(const Scenes&) = delete;

    // Replaces the scene with `name` at the end of this frame.
    void load(std::string_view name);
    // Starts loading `name` in the background; poll the returned operation each frame.
    std::shared_ptr<SceneLoad> loadAsync(std::string_view name);
    // Replaces the scene now, outside the frame loop (start-up, tools, tests). Returns false,
    // with the error logged, when the scene cannot be built.
    bool loadNow(std::string_view name);

    // Scenes missing from the asset folder are looked for in these folders too, in the order
    // added (tests keep their own levels in tests/scenes). A name is always one file name.
    void addSceneFolder(std::filesystem::path folder);

    [[nodiscard]] const std::string& activeName() const { return activeName_; }
    // A top-level section of the active scene's file other than "objects" (nullptr if absent).
    [[nodiscard]] const nlohmann::json* section(std::string_view name) const;

    // Reads and builds `name` without running anything, then throws it away; a failure carries
    // the message a load would log. For the scene checker.
    [[nodiscard]] Result<void> check(std::string_view name);
    // The same for the scene in `file`, wherever it lies; `label` names it in messages
    // ("sub/x.json" gives "scene sub/x.json, object ...").
    [[nodiscard]] Result<void> checkFile(const std::filesystem::path& file, std::string label);
    // Replaces the scene now with the one in `file` (named by its stem), as loadNow does.
    bool loadFileNow(const std::filesystem::path& file, std::string label);

    // Top-level sections a scene file may carry besides "objects", with a check of their
    // content ("" when fine). Services register theirs at start-up.
    using SectionCheck = std::string (*)(const nlohmann::json&);
    static void registerSection(std::string name, SectionCheck check);

    // Frame loop only (step 6): advances a background load and performs a requested switch.
    void endFrame();

private:
    struct Pending;
    // The file of the scene `name`: the asset folder's scenes/ first, then the added folders.
    [[nodiscard]] Result<std::filesystem::path> sceneFile(const std::string& name) const;
    bool prepare(Pending& pending, std::string& error, size_t maxObjects = SIZE_MAX);
    void activate(Pending& pending);
    // Builds the pending load at once and makes it the scene, or logs why it cannot.
    bool finishNow();
    // Builds `pending` and throws the objects away: what check and checkFile answer.
    [[nodiscard]] Result<void> checkPending(Pending& pending);

    World& world_;
    std::string activeName_;
    std::unique_ptr<nlohmann::json> activeSections_;
    std::unique_ptr<Pending> pending_;
    std::vector<std::filesystem::path> sceneFolders_;
};

}  // namespace samerti
