// One frame of the player's test level (tests/scenes/player.json), as a headless run plays it:
// the player walking a circle, her camera bobbing and her footsteps, the game controller, the
// touch controls and the panels. Keyboard and mouse, and touches (a finger on the joystick, one
// on the look area).

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {


void BM_PlayerLevelFrameKeyboardAndMouse(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    test::ScenarioOptions o;
    o.scene = "tests/scenes/player.json";
    test::Scenario s(o);
    s.seconds(3.5f);  // past the lives screen
    s.virtualInput().registerAxis("Vertical");
    s.virtualInput().setAxis("Vertical", 1);
    for (auto _ : state) {
        s.input().mouseMoveBy({5, 0});
        s.frame();
    }
    Log::removeSink(quiet);
}
BENCHMARK(BM_PlayerLevelFrameKeyboardAndMouse)->Unit(benchmark::kMicrosecond);

void BM_PlayerLevelFrameTouch(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    test::ScenarioOptions o;
    o.scene = "tests/scenes/player.json";
    o.controls = ControlScheme::Touch;
    test::Scenario s(o);
    s.seconds(3.5f);
    s.input().touchBegin(1, {200, 200});
    s.input().touchBegin(2, {800, 400});
    s.frame();
    s.input().touchMove(1, {200, 300});
    float x = 800;
    for (auto _ : state) {
        x = x > 1200 ? 700 : x + 4;
        s.input().touchMove(2, {x, 400});
        s.frame();
    }
    Log::removeSink(quiet);
}
BENCHMARK(BM_PlayerLevelFrameTouch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
