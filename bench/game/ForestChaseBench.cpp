// The forest test scene's frame as a headless run plays it (tests/scenes/hutan-uji.json through
// the scenario harness): a chasing kuntilanak walking after the player, the forest controller's
// Quran, health and defeat checks every frame, and the recogniser driver listening to a quiet
// room (its frames handed to the worker, which the headless host meets at each frame's end).
// Every three seconds the player is put 10 units away again, so the ghost keeps walking.
// Target: at most 0.3 ms of CPU a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "game/forest/kontrolhutan.h"
#include "game/forest/kuntilhutan.h"
#include "game/speech/VoskSpeechToText.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {

using test::Scenario;

constexpr int kLapFrames = 180;

void BM_ForestFrameGhostFollowingWhileListening(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    const auto mic = std::filesystem::temp_directory_path() / "samerti-bench-forest-mic.txt";
    std::ofstream(mic) << "# a quiet room\n";
    {
        Scenario s({.scene = "tests/scenes/hutan-uji.json",
                    .mic = mic.string(),
                    .beforeLoad = [](Scenario& sc) { sc.settings().setFloat("tutorial", 1.0f); }});
        kontrolhutan& hutan = s.get<kontrolhutan>("Player");
        VoskSpeechToText& driver = s.get<VoskSpeechToText>();
        s.until([&] { return driver.isInitialized(); }, 15);
        s.seconds(3.5f);  // past the lives screen
        hutan.buatkuntikejar();
        s.until([&] { return driver.isReading(); }, 3);
        if (!hutan.kuntihutan || !driver.isReading()) {
            state.SkipWithError("no chasing ghost, or the driver is not listening");
            Log::removeSink(quiet);
            return;
        }
        Transform& ghost = hutan.kuntihutan->transform();
        Transform& player = s.find("Player").transform();
        int frame = 0, listening = 0;
        double walked = 0;
        Vec3 last = ghost.position();
        auto lap = [&] {
            const Vec3 g = ghost.position();
            player.setPosition({g.x, player.position().y, g.z + 10});
            hutan.playerHealth = 100;
            last = ghost.position();
        };
        lap();
        for (auto _ : state) {
            s.frame();
            const Vec3 now = ghost.position();
            walked += std::hypot(now.x - last.x, now.z - last.z);
            last = now;
            listening += driver.isReading();
            if (++frame % kLapFrames == 0) lap();
        }
        state.counters["ghost m/s"] = walked / (double(frame) * (1.0 / 60));
        state.counters["listening"] = frame ? listening / double(frame) : 0;
    }
    std::filesystem::remove(mic);
    Log::removeSink(quiet);
}

BENCHMARK(BM_ForestFrameGhostFollowingWhileListening)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
