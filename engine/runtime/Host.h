#pragma once
// The host: builds the World with every engine service, loads the first scene and runs frames,
// in a window or headless.
//
//     samerti [--headless] [--scene NAME] [--frames N] [--seed S] [--frame-dt DT]
//             [--input SCRIPT] [--mic FILE.wav] [--data-dir DIR] [--asset-dir DIR]
//             [--log FILE] [--controls touch|pc] [--screenshot FILE] [--fullscreen]
//             [--screen WxH] [--dev]
//
// Windowed runs take their frame length from the clock, capped at the target frame rate, unless
// --frame-dt is given (then every frame is that long, as for reproducible screenshots).
// Headless runs use a fixed frame length and a seed, take input from a script and the
// microphone from a WAV file, and write every log line with its frame number, so the same
// arguments give the same log. Services are added in frame order: input, virtual input,
// physics, animation, navigation, audio, microphone, UI, adverts, rendering.
//
// A headless run has a screen of its own, --screen pixels (1280x720 by default), so canvases,
// on-screen buttons, the joystick and the look area work without a window, and the touches and
// mouse clicks of an input script reach them as a finger would. In the touch scheme the held
// left mouse button is also finger 0, as it is in a window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace samerti {

enum class ControlScheme { Touch, Pc };

struct HostOptions {
    bool headless = false;
    std::string scene;         // empty: the start-up scene
    std::int64_t frames = -1;  // frames to run; -1 until the game quits (or the window closes)
    std::uint64_t seed = 1;
    float frameDt = 1.0f / 60;  // frame length in seconds, headless or when fixedFrames
    bool fixedFrames = false;   // a windowed run with --frame-dt: fixed frames, not the clock
    std::string inputScript;    // headless input
    std::string micFile;        // a WAV file played into the microphone
    std::string dataDir;        // overrides the XDG data folder
    std::string assetDir;       // overrides the asset folder beside the binary
    std::string logFile;
    ControlScheme controls = ControlScheme::Pc;
    std::string screenshot;  // a PNG of the last frame (needs a window)
    bool fullscreen = false;
    int screenWidth = 1280;  // the headless screen, pixels (> 0); a window has its own
    int screenHeight = 720;
    bool developer = false;  // --dev: the levels' developer keys work
    std::string ads;         // advert back end ("local", "none", "scripted"); empty: by mode
};

// What the running game may ask of how it was started.
struct RunInfo {
    bool headless = false;
    ControlScheme controls = ControlScheme::Pc;
    bool developer = false;  // started with --dev: developer keys (spawning, skipping) work
};

// "1280x720" as (1280, 720); nullopt unless both are whole numbers from 1 to 16384.
[[nodiscard]] std::optional<std::pair<int, int>> parseScreenSize(std::string_view text);

// Parses the command line; on --help or a mistake prints what to say and returns the exit code
// in `exitCode` with no options.
[[nodiscard]] std::optional<HostOptions> parseHostOptions(int argc, char** argv, int& exitCode);

// Registers the component types of the game; called once before anything loads.
using RegisterTypes = std::function<void()>;

// Runs the game until it quits or the frame count is reached; returns the process exit code.
int runHost(const HostOptions& options, const RegisterTypes& registerGameTypes,
            const std::string& startScene);

}  // namespace samerti
