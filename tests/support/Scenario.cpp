#include "tests/support/Scenario.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/window/Window.h"
#include "game/GameTypes.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {

namespace fs = std::filesystem;

fs::path sourcePath(const fs::path& relative) {
    return relative.is_absolute() ? relative : fs::path(SAMERTI_SOURCE_DIR) / relative;
}

namespace {

// A scene option names a file when it looks like one; otherwise it is a scene of the assets.
bool namesAFile(const std::string& scene) {
    return scene.find('/') != std::string::npos || fs::path(scene).extension() == ".json";
}

}  // namespace

Scenario::Scenario(ScenarioOptions options) : options_(std::move(options)) {
    if (options_.dataFolder.empty()) {
        temp_ = std::make_unique<TempFolder>();
        dataFolder_ = temp_->root() / "data";
    } else {
        dataFolder_ = options_.dataFolder;
    }
    sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
        const std::int64_t frame = world_ ? world_->time().frameCount() : 0;
        const std::lock_guard lock(logMutex_);
        log_.push_back({frame, level, std::string(text)});
    });

    // A scenario that cannot start throws; the sink must not outlive it (it writes into this).
    try {
        HostOptions host;
        host.headless = true;
        host.seed = options_.seed;
        host.frameDt = options_.frameDt;
        host.micFile = options_.mic.empty() ? "" : sourcePath(options_.mic).string();
        host.dataDir = dataFolder_.string();
        if (!options_.assetFolder.empty())
            host.assetDir = sourcePath(options_.assetFolder).string();
        host.controls = options_.controls;
        host.developer = options_.developer;
        host.screenWidth = options_.screenWidth;
        host.screenHeight = options_.screenHeight;

        std::shared_ptr<App> app = makeHostApp(host);
        app->overrideInternetReachability(options_.online ? Reachability::ReachableViaLocalArea
                                                          : Reachability::NotReachable);
        world_ = std::make_unique<World>(
            WorldConfig{.assetFolder = app->assetFolder(), .seed = host.seed});
        registerEngineTypes();
        registerGameTypes();
        auto scripted = std::make_unique<ScriptedAdBackend>();
        ads_ = scripted.get();
        (void)addHostServices(*world_, host, app, nullptr,
                              std::move(scripted));  // headless: cannot fail

        if (!options_.inputFile.empty()) {
            Result<InputScript> loaded = InputScript::load(sourcePath(options_.inputFile));
            if (!loaded) throw std::runtime_error(loaded.error());
            script_.emplace(std::move(*loaded));
            script_->setMouseAsTouch(options_.controls == ControlScheme::Touch);
        } else if (!options_.input.empty()) {
            play(options_.input);
        }

        if (options_.beforeLoad) options_.beforeLoad(*this);
        if (options_.scene.empty()) return;
        std::string name = options_.scene;
        bool loaded = false;
        if (namesAFile(name)) {
            // That file, even where the assets have a scene of the same name (the house of a
            // test beside the real "rumah"); its folder serves the scenes it loads by name.
            const fs::path file = sourcePath(name);
            world_->scenes().addSceneFolder(file.parent_path());
            name = file.stem().string();
            std::error_code ec;
            loaded = fs::is_regular_file(file, ec)
                         ? world_->scenes().loadFileNow(file, file.filename().string())
                         : world_->scenes().loadNow(name);  // "no such scene"
        } else {
            loaded = world_->scenes().loadNow(name);
        }
        if (!loaded) {
            const auto lines = log();
            const std::string why =
                lines.empty() ? "scene " + name + " does not load" : lines.back().text;
            throw std::runtime_error(why);
        }
    } catch (...) {
        world_.reset();
        Log::removeSink(sink_);
        throw;
    }
}

Scenario::~Scenario() {
    // The world goes first: components may still log while they are destroyed.
    world_.reset();
    Log::removeSink(sink_);
}

void Scenario::frame() {
    // The swap waits for the next frame so that the one just drawn can be read meanwhile. The
    // window's own events (the display's pointer, the warps of a locked cursor) are not the
    // test's input: they go to an input of their own.
    if (window_) {
        if (unswapped_) window_->swap();
        window_->pumpEvents(*windowEvents_);
    }
    runHostFrame(*world_, script_ ? &*script_ : nullptr, options_.frameDt, scriptStart_);
    unswapped_ = window_ != nullptr;
}

void Scenario::draw(Window& window) {
    if (window_) throw std::runtime_error("scenario: draw() is called once");
    Result<Renderer*> renderer = Renderer::addTo(*world_, window);
    if (!renderer) throw std::runtime_error(renderer.error());
    renderer_ = *renderer;  // it reads the scene's render section as it is built
    window_ = &window;
    windowEvents_ = std::make_unique<Input>();
}

Texture Scenario::picture() const {
    if (!renderer_ || !unswapped_) throw std::runtime_error("scenario: no frame drawn yet");
    return renderer_->readFrame();
}

std::vector<LaidText> Scenario::texts() const {
    if (!renderer_ || !unswapped_) throw std::runtime_error("scenario: no frame drawn yet");
    return renderer_->textsDrawn();
}

void Scenario::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Scenario::seconds(float realSeconds) {
    frames(int(std::lround(realSeconds / options_.frameDt)));
}

bool Scenario::until(const std::function<bool()>& done, float maxSeconds) {
    const int limit = int(std::lround(maxSeconds / options_.frameDt));
    for (int i = 0; i < limit; ++i) {
        frame();
        if (done()) return true;
    }
    return false;
}

void Scenario::play(std::string_view script) {
    Result<InputScript> parsed = InputScript::parse(script, "scenario input");
    if (!parsed) throw std::runtime_error(parsed.error());
    script_.emplace(std::move(*parsed));
    script_->setMouseAsTouch(options_.controls == ControlScheme::Touch);
    scriptStart_ = world_->time().unscaledTime();
}

SceneObject* Scenario::tryFind(std::string_view name) const {
    SceneObject* found = nullptr;
    world_->forEachObject([&](SceneObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    return found;
}

SceneObject& Scenario::find(std::string_view name) const {
    if (SceneObject* o = tryFind(name)) return *o;
    throw std::runtime_error("scenario: no object named " + std::string(name));
}

SceneObject& Scenario::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    world_->forEachObject([&](SceneObject& o) {
        if (!found && o.tag() == tag) found = &o;
    });
    if (!found) throw std::runtime_error("scenario: no object tagged " + std::string(tag));
    return *found;
}

std::vector<Scenario::LogLine> Scenario::log() const {
    const std::lock_guard lock(logMutex_);
    return log_;
}

int Scenario::logCount(std::string_view part) const {
    const std::lock_guard lock(logMutex_);
    int n = 0;
    for (const LogLine& line : log_)
        if (line.text.find(part) != std::string_view::npos) ++n;
    return n;
}

}  // namespace samerti::test
