#pragma once
// Scenario: one level played headless, as the host plays it, for the game's tests.
//
//   Starting     ScenarioOptions, Scenario(options)
//   Playing      frame, frames, seconds, until, play (more input from now on)
//   Looking      find, tryFind, findWithTag, get<T>, tryGet<T>, all<T>
//   Services     world, settings, input, virtualInput, ads (the scripted adverts), app, dataFolder
//   Pictures     draw (from now on, into a window), picture, texts
//   The log      log, logged, logCount
//
//     Scenario s({.scene = "tests/scenes/spine.json",
//                 .input = "3.5 tap Pause\n"});
//     s.seconds(4);
//     EXPECT_TRUE(s.find("PausePanel").activeSelf());
//     EXPECT_EQ(s.get<GameControll>().lifeCount, 3);
//     EXPECT_TRUE(s.logged("Game Over"));
//
// The world has exactly the services of a headless run of the game (engine/runtime's
// addHostServices, the same function the host uses) with every engine and game component type
// registered; only the advert back end is the scripted one (ScriptedAdBackend: every load
// succeeds and every show completes unless the test scripts otherwise). Nothing reaches the
// network. Frames are fixed (frameDt) and the random generator is seeded, so a scenario plays the
// same way every time; the frame loop is the host's own (runHostFrame).
//
// Picture tests play headless until the moment they want, then draw(window): from then on every
// frame is drawn into the window by the renderer the windowed host uses, and between frames
// picture() and texts() read the frame last drawn. The services stay those of a headless run
// (silent audio, adverts scripted), so the play is the same with or without the window.
//
// A scenario that cannot start (a scene that does not build, an input script with a mistake)
// throws std::runtime_error with the message, which fails the test with it. So do find and
// get<T> when what they look for is not there; tryFind and tryGet<T> return nullptr instead.
//
// References returned stay valid while the object lives (objects go at the end of the frame
// they are destroyed in, and all of a scene's when another one loads).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/ScriptedAdBackend.h"
#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/LaidText.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Host.h"
#include "engine/scene/World.h"

namespace samerti {
class Renderer;
class Window;
}  // namespace samerti

namespace samerti::test {

class TempFolder;
class Scenario;

struct ScenarioOptions {
    // A scene name from the build's assets ("MainMenu"), or the path of a scene file ("…/x.json"),
    // absolute or relative to the source tree ("tests/scenes/spine.json"). A file's folder is
    // searched for the scenes it switches to when the assets do not have them.
    std::string scene;
    // Another asset folder instead of the build's (relative to the source tree): the demo room
    // lives in tests/fixtures/demo-assets.
    std::filesystem::path assetFolder;
    std::string input;          // an input script (engine/input/InputScript.md), times from 0
    std::string inputFile;      // ... or the path of one (relative to the source tree)
    std::string mic;            // a WAV file the microphone hears, paced by the clock
    float frameDt = 1.0f / 60;  // seconds per frame, > 0
    std::uint64_t seed = 1;
    ControlScheme controls = ControlScheme::Pc;
    int screenWidth = 1280;  // the headless screen, pixels
    int screenHeight = 720;
    std::filesystem::path dataFolder;  // empty: a fresh temporary folder, removed afterwards
    bool developer = false;            // as the host's --dev: the levels' developer keys work
    bool online = true;  // what the internet reachability says (nothing is sent anywhere)
    // Runs after the services exist and before the scene loads: stored settings to start from,
    // adverts to script (s.ads().scriptLoads(...)).
    std::function<void(Scenario&)> beforeLoad;
};

class Scenario {
public:
    struct LogLine {
        std::int64_t frame;  // the frame it was written in
        LogLevel level;
        std::string text;
    };

    explicit Scenario(ScenarioOptions options);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // ---- Playing -----------------------------------------------------------------------------

    void frame();  // one frame of frameDt
    void frames(int count);
    void seconds(float realSeconds);  // as many frames as fit in that much real time (rounded)
    // Frames until `done` holds (checked after each frame) or `maxSeconds` of real time passed;
    // true when it held.
    bool until(const std::function<bool()>& done, float maxSeconds);
    // Replaces the input script with `script`, its times counted from now. Throws on a mistake.
    void play(std::string_view script);

    // ---- Looking -----------------------------------------------------------------------------

    // The first object with this name, active or not, in creation order.
    [[nodiscard]] SceneObject* tryFind(std::string_view name) const;
    [[nodiscard]] SceneObject& find(std::string_view name) const;
    [[nodiscard]] SceneObject& findWithTag(std::string_view tag) const;
    // The T on the object named `name`.
    template <class T>
    [[nodiscard]] T* tryGet(std::string_view name) const {
        SceneObject* o = tryFind(name);
        return o ? o->tryGet<T>() : nullptr;
    }
    template <class T>
    [[nodiscard]] T& get(std::string_view name) const {
        if (T* t = tryGet<T>(name)) return *t;
        throw std::runtime_error("scenario: object " + std::string(name) +
                                 " has no such component");
    }
    // Every T, on active and inactive objects alike; the first of them.
    template <class T>
    [[nodiscard]] std::vector<T*> all() const {
        return world_->findComponents<T>(true);
    }
    template <class T>
    [[nodiscard]] T* tryGet() const {
        auto found = all<T>();
        return found.empty() ? nullptr : found.front();
    }
    template <class T>
    [[nodiscard]] T& get() const {
        if (T* t = tryGet<T>()) return *t;
        throw std::runtime_error("scenario: the scene has no such component");
    }

    // ---- Services ----------------------------------------------------------------------------

    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] Settings& settings() const { return world_->service<Settings>(); }
    [[nodiscard]] Input& input() const { return world_->service<Input>(); }
    [[nodiscard]] VirtualInput& virtualInput() const { return world_->service<VirtualInput>(); }
    [[nodiscard]] App& app() const { return world_->service<App>(); }
    // The advert back end, to script loads and shows and to see what was asked of it.
    [[nodiscard]] ScriptedAdBackend& ads() const { return *ads_; }
    [[nodiscard]] const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // ---- Pictures ----------------------------------------------------------------------------

    // From the next frame on, draws every frame into `window` (which must outlive the scenario;
    // the options' screen size should be its size). Input still comes from the script alone.
    // Throws when the renderer cannot be built on its context. Once only.
    void draw(Window& window);
    // The frame last drawn, and how the canvas's texts were laid out in it (LaidText.h). Only
    // after draw() and at least one frame.
    [[nodiscard]] Texture picture() const;
    [[nodiscard]] std::vector<LaidText> texts() const;

    // ---- The log -----------------------------------------------------------------------------

    // Every line written since the scenario started (scene loading included), oldest first.
    [[nodiscard]] std::vector<LogLine> log() const;
    [[nodiscard]] bool logged(std::string_view part) const { return logCount(part) > 0; }
    [[nodiscard]] int logCount(std::string_view part) const;  // lines containing `part`

private:
    ScenarioOptions options_;
    std::unique_ptr<TempFolder> temp_;
    std::filesystem::path dataFolder_;
    mutable std::mutex logMutex_;  // the recogniser's worker logs from its own thread
    std::vector<LogLine> log_;
    Log::SinkId sink_{};
    std::unique_ptr<World> world_;
    ScriptedAdBackend* ads_ = nullptr;  // owned by the world's AdService
    std::optional<InputScriptPlayer> script_;
    double scriptStart_ = 0;  // real time at which the script's 0 lies
    Window* window_ = nullptr;
    std::unique_ptr<Input> windowEvents_;  // where the window's events go
    Renderer* renderer_ = nullptr;
    bool unswapped_ = false;  // a frame was drawn and is still in the back buffer
};

// The path of a file in the source tree ("tests/scenes/spine.json").
[[nodiscard]] std::filesystem::path sourcePath(const std::filesystem::path& relative);

}  // namespace samerti::test
