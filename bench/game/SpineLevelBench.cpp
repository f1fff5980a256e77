// The test level's frame as a headless run plays it (tests/scenes/spine.json through the
// scenario harness): the player walking in a circle, in the touch scheme with a finger holding
// the joystick and another turning the view, or with the keyboard and mouse; the game
// controller, its panels, the touch controls and the advert service all live. Target: at most
// 0.2 ms of CPU a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {

using test::Scenario;

// Four seconds of input, repeated: the joystick held forward (touch) or W (keys) while the
// view turns right, so the player walks a circle on the floor.
std::string walkingScript(ControlScheme controls) {
    std::string script;
    if (controls == ControlScheme::Touch)
        script += "0 touch begin 1 200 200\n0 touch begin 2 900 360\n0.05 touch move 1 200 300\n";
    else script += "0 key down W\n0 mouse down 1\n";  // turning: a right-button drag
    for (int i = 1; i <= 78; ++i) {
        const std::string at = std::to_string(0.05 * i);
        script += controls == ControlScheme::Touch
                      ? at + " touch move 2 " + std::to_string(900 + 3 * i) + " 360\n"
                      : at + " mouse move 6 0\n";
    }
    script += controls == ControlScheme::Touch ? "3.95 touch end 1\n3.95 touch end 2\n"
                                               : "3.95 key up W\n";
    return script;
}

void levelFrame(benchmark::State& state, ControlScheme controls) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    {
        Scenario s({.scene = "tests/scenes/spine.json", .controls = controls});
        s.seconds(3.5f);  // past the lives screen: the player is free
        s.play(walkingScript(controls));
        Transform& player = s.findWithTag("Player").transform();
        int frame = 0;
        double walked = 0;  // metres, to show she walks
        Vec3 last = player.position();
        for (auto _ : state) {
            s.frame();
            const Vec3 now = player.position();
            walked += std::hypot(now.x - last.x, now.z - last.z);
            last = now;
            if (++frame % 240 == 0) {  // a new lap from the middle of the floor
                s.play(walkingScript(controls));
                player.setPosition({0, 1.05f, 0});
                last = player.position();
            }
        }
        state.counters["walked m/s"] = walked / (double(frame) * (1.0 / 60));
    }
    Log::removeSink(quiet);
}

void BM_SpineLevelFrameTouch(benchmark::State& state) { levelFrame(state, ControlScheme::Touch); }
void BM_SpineLevelFrameKeyboard(benchmark::State& state) { levelFrame(state, ControlScheme::Pc); }
BENCHMARK(BM_SpineLevelFrameTouch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpineLevelFrameKeyboard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
