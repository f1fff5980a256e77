/*
 * Turns a command line into a run of the game and returns its exit code. parseHostOptions() checks
 * the arguments; runHost() then builds the App, the window unless headless, the World and its
 * services, loads the first scene and steps frames until a limit, a quit request or the window
 * ends the loop. FrameLog listens to the log for as long as the world lives. The order of the
 * locals in runHost() matters, since they are destroyed in reverse and later ones use earlier
 * ones.
 */
#include "engine/runtime/Host.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/World.h"
#include "engine/window/Rumble.h"
#include "engine/window/Window.h"

namespace samerti {

// Splits at the first x and needs a whole number from 1 to 16384 on each side: "1280x720" gives
// {1280, 720}, while "1280x", "0x720" and "1280x720x2" give nothing.
std::optional<std::pair<int, int>> parseScreenSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character it cannot use, so the end is compared to refuse
        // trailing text such as "720p". Empty and overflowing numbers come back as an error code;
        // a minus sign is parsed and then fails the range check.
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        if (value < 1 || value > 16384) return std::nullopt;
        return value;
    };
    const auto w = number(text.substr(0, x));
    const auto h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// Returns the options, or nothing when the process should end with exitCode. That is not always a
// failure: --help ends here too, with code 0.
std::optional<HostOptions> parseHostOptions(int argc, char** argv, int& exitCode) {
    HostOptions o;
    CLI::App cli{"samerti: a first-person horror game"};
    std::string controls = "pc";
    cli.add_flag("--headless", o.headless, "run without a window or sound card");
    cli.add_option("--scene", o.scene, "scene to start in (assets/scenes/NAME.json)");
    cli.add_option("--frames", o.frames, "frames to run, then quit (-1: until the game quits)");
    cli.add_option("--seed", o.seed, "seed of the random generator");
    // Kept so that, after parsing, count() can tell a given --frame-dt from the default value.
    CLI::Option* frameDt =
        cli.add_option("--frame-dt", o.frameDt, "frame length in seconds (fixed frames)")
            ->check(CLI::Range(0.0001f, 1.0f));
    cli.add_option("--input", o.inputScript, "input script (headless)")->check(CLI::ExistingFile);
    cli.add_option("--mic", o.micFile,
                   "WAV file played into the microphone, or a microphone script")
        ->check(CLI::ExistingFile);
    cli.add_option("--data-dir", o.dataDir, "folder for the save file and settings");
    cli.add_option("--asset-dir", o.assetDir, "asset folder")->check(CLI::ExistingDirectory);
    cli.add_option("--log", o.logFile, "also write the log to this file");
    cli.add_option("--controls", controls, "control scheme")->check(CLI::IsMember({"touch", "pc"}));
    cli.add_option("--screenshot", o.screenshot, "write a PNG of the last frame (windowed)");
    cli.add_flag("--fullscreen", o.fullscreen, "start in fullscreen");
    cli.add_flag("--dev", o.developer,
                 "developer keys: spawn ghosts, skip the ending (never for players)");
    cli.add_option("--ads", o.ads,
                   "advert back end: local cards, none, or scripted (every advert completes)")
        ->check(CLI::IsMember({"local", "none", "scripted"}));
    std::string screen;
    cli.add_option("--screen", screen,
                   "size of the headless screen in pixels, WxH (default 1280x720)")
        ->check([](const std::string& text) -> std::string {
            // An empty string is how a CLI11 check accepts a value; other text is the error shown.
            return parseScreenSize(text) ? "" : "expected WIDTHxHEIGHT in pixels, e.g. 1280x720";
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help or the error message and gives the matching exit code.
        exitCode = cli.exit(e);
        return std::nullopt;
    }
    o.controls = controls == "touch" ? ControlScheme::Touch : ControlScheme::Pc;
    if (!screen.empty()) {
        // Not tested for a value: the check on --screen has already refused anything
        // parseScreenSize() cannot read.
        const auto size = parseScreenSize(screen);
        o.screenWidth = size->first;
        o.screenHeight = size->second;
    }
    // Giving --frame-dt is what asks for fixed frames in a window, even if the number equals the
    // default.
    o.fixedFrames = frameDt->count() > 0;
    // The picture is taken on the last frame, which an endless run (negative frames) does not
    // have.
    if (!o.screenshot.empty() && o.frames < 0) {
        std::fprintf(stderr, "--screenshot needs --frames N: the picture is of frame N\n");
        exitCode = 2;
        return std::nullopt;
    }
    // The Renderer, which takes the picture, is only added when there is a window to draw into.
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr,
                     "--screenshot needs a window: leave out --headless (under a virtual "
                     "X server: xvfb-run -a samerti --screenshot ...)\n");
        exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

namespace {

// Writes each log line with the frame it was said in, to stdout and, if asked, a file.
class FrameLog {
public:
    // The world must outlive this object, as each line reads its frame count. If the file cannot
    // be opened, the run goes on and lines still reach the console.
    FrameLog(const World& world, const std::string& file) : world_(world) {
        if (!file.empty()) {
            file_.open(file, std::ios::trunc);
            if (!file_) std::fprintf(stderr, "cannot write the log file %s\n", file.c_str());
        }
        id_ = Log::addSink([this](LogLevel level, std::string_view text) { write(level, text); });
    }
    // The sink holds `this`, so it is removed before the members go; for the same reason the class
    // cannot be copied.
    ~FrameLog() { Log::removeSink(id_); }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

private:
    // Text said in frame 12 starts with "[12] " and the level name. Info goes to stdout, the other
    // levels to stderr.
    void write(LogLevel level, std::string_view text) {
        std::string line = "[" + std::to_string(world_.time().frameCount()) + "] " +
                           std::string(logLevelName(level)) + ": " + std::string(text) + "\n";
        // Flushed line by line: a run that dies must not take its last words with it.
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        std::fputs(line.c_str(), out);
        std::fflush(out);
        if (file_) {
            file_ << line;
            file_.flush();
        }
    }

    const World& world_;
    std::ofstream file_;
    Log::SinkId id_;
};

}  // namespace

// Returns 0 after a normal stop, 1 if the window, the services or the scene fail, and 2 if the
// input script cannot be loaded.
int runHost(const HostOptions& options, const RegisterTypes& registerGameTypes,
            const std::string& startScene) {
    std::shared_ptr<App> app = makeHostApp(options);

    // The window outlives the world: the renderer's GL objects go before their context.
    std::unique_ptr<Window> window;
    // The App's vibrator keeps a plain pointer to this, so it is declared before the world and
    // outlives the world's services.
    std::unique_ptr<Rumble> rumble;
    if (!options.headless) {
        Result<std::unique_ptr<Window>> opened =
            Window::open({.fullscreen = options.fullscreen,
                          .mouseAsTouch = options.controls == ControlScheme::Touch});
        // FrameLog does not exist yet, so the reason is printed directly.
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return 1;
        }
        window = std::move(*opened);
        rumble = Rumble::openFirst();
        if (rumble) app->setVibrator([r = rumble.get()] { r->pulse(); });
    }

    World world({.assetFolder = app->assetFolder(), .seed = options.seed});
    FrameLog log(world, options.logFile);

    registerEngineTypes();
    if (registerGameTypes) registerGameTypes();

    // Headless, window.get() is null: the services then take the screen size from the options and
    // no renderer is added.
    const Result<HostServices> services = addHostServices(world, options, app, window.get());
    if (!services) {
        Log::error(services.error() + "; try --headless");
        return 1;
    }
    App& appService = services->app;
    Input& input = services->input;

    std::optional<InputScriptPlayer> script;
    if (!options.inputScript.empty()) {
        Result<InputScript> loaded = InputScript::load(options.inputScript);
        if (!loaded) {
            Log::error(loaded.error());
            return 2;
        }
        script.emplace(std::move(*loaded));
        // Without a window the script's left button is the touch scheme's finger 0 itself.
        script->setMouseAsTouch(!window && options.controls == ControlScheme::Touch);
    }

    // The --scene option wins over the scene the caller passes.
    const std::string scene = options.scene.empty() ? startScene : options.scene;
    if (!world.scenes().loadNow(scene)) return 1;

    const bool fixed = options.headless || options.fixedFrames;
    // A negative limit runs until something stops the loop; 0 runs no frame. A quit asked for
    // during a frame takes effect here at the next turn, so that frame is still finished and
    // shown.
    for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (appService.quitRequested()) break;
        if (window && !window->pumpEvents(input)) break;
        float dt = options.frameDt;
        if (window) {
            // Called with fixed frames as well, where only its measured time is ignored: with
            // --frame-dt 0.02 the world advances 0.02 seconds per frame however long the frame
            // really took.
            const float clock = window->limitFrameRate(appService.targetFrameRate());
            if (!fixed) dt = clock;
        }
        runHostFrame(world, script ? &*script : nullptr, dt);
        if (window) {
            // Frames count from 0, so with --frames 300 this is frame 299. The picture has to be
            // taken before swap(), after which the back buffer's contents are undefined. A failed
            // write is logged but does not change the exit code.
            const bool last = options.frames >= 0 && frame + 1 == options.frames;
            if (last && !options.screenshot.empty() &&
                !world.service<Renderer>().screenshot(options.screenshot))
                Log::error("could not write the screenshot " + options.screenshot);
            window->swap();
        }
    }
    Log::info("stopped after frame " + std::to_string(world.time().frameCount()));
    return 0;
}

}  // namespace samerti
