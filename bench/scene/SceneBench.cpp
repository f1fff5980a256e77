// What the engine core costs per frame, and how long a large scene takes to load.

#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {
namespace {

// Trivial work every frame and every physics step.
class Ticker : public Component {
public:
    int frames = 0;
    float moved = 0;
    void onFrame() override { ++frames; }
    void onPhysicsStep() override { moved += world().time().deltaTime(); }
    static void reflect(TypeBuilder<Ticker>& t) { t.field("frames", &Ticker::frames); }
};

// A component with no per-frame hooks: it must cost nothing per frame.
class Idle : public Component {};

void BM_FrameWith10000Components(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.create("t").add<Ticker>();
    for (int i = 0; i < 5000; ++i) world.create("idle").add<Idle>();
    world.runFrame(0.02f);
    // 0.02 s frames owe exactly one physics step each: a frame and a step per component.
    for (auto _ : state) world.runFrame(0.02f);
    state.SetLabel("10,000 onFrame + 10,000 onPhysicsStep, 5,000 idle");
}
BENCHMARK(BM_FrameWith10000Components)->Unit(benchmark::kMicrosecond);

class Sleeper : public Component {
public:
    Routine sleep() {
        for (;;) co_await seconds(1000);
    }
};

void BM_FrameWith1000WaitingRoutines(benchmark::State& state) {
    World world;
    Sleeper& s = world.create("s").add<Sleeper>();
    for (int i = 0; i < 1000; ++i) s.startRoutine("sleep", s.sleep());
    world.runFrame(0.02f);
    for (auto _ : state) world.runFrame(0.02f);
}
BENCHMARK(BM_FrameWith1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) world.runFrame(0.02f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_Load5000ObjectScene(benchmark::State& state) {
    Types::add<Ticker>("Ticker");
    const auto dir = std::filesystem::temp_directory_path() / "samerti-scene-bench";
    std::filesystem::create_directories(dir / "scenes");
    {
        std::ofstream out(dir / "scenes/big.json");
        out << R"({"objects": [)";
        for (int i = 0; i < 5000; ++i) {
            out << (i ? "," : "") << R"({"id": "o)" << i << R"(", "name": "Object)" << i
                << R"(", "position": [)" << i << R"(, 0, 1], "rotation": [0, 90, 0],)"
                << R"( "components": [{"type": "Ticker", "frames": 3}]})";
        }
        out << "]}";
    }
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    World world({.assetFolder = dir});
    for (auto _ : state) {
        if (!world.scenes().loadNow("big")) state.SkipWithError("scene did not load");
    }
    Log::removeSink(quiet);
    state.SetLabel("5,000 objects, each with a component (read, parse, build, start)");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load5000ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace samerti
