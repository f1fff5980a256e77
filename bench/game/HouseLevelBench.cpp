// The real house, "rumah" (compiled from assets/levels/rumah.txt), as a headless run plays it
// (the scenario harness).
//
// BM_HouseLevelLoad: from the loading screen with "room" = "rumah" until the house has played
// its first frame: its objects built and its navigation surface read from the cache a second
// visit finds (one load before the timing makes it). Target: at most 1 s.
//
// BM_HouseLevelFrameGhostChasing: a frame of the house with the ghost chasing the player down
// the corridor: she walks away from it with the keyboard, it follows on the navigation surface,
// seeing her and playing its walk, her interaction ray looks every frame, the danger drone and
// the lamps run. Every three seconds both are put back at the corridor's west end. Target: at
// most 1 ms of CPU a frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/Scenes.h"
#include "game/enemy/Enemy.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

using test::Scenario;

constexpr int kLapFrames = 180;

test::ScenarioOptions loadingTheHouse(const std::filesystem::path& data) {
    test::ScenarioOptions options;
    options.scene = "LoadScene";
    options.dataFolder = data;
    options.beforeLoad = [](Scenario& s) { s.settings().setString("room", "rumah"); };
    return options;
}

void BM_HouseLevelLoad(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    const test::TempFolder dir;
    auto load = [&](Scenario& s) {
        const bool loaded =
            s.until([&] { return s.world().scenes().activeName() == "rumah"; }, 10);
        if (loaded) s.frame();  // the house's first frame
        return loaded;
    };
    {
        Scenario first(loadingTheHouse(dir / "data"));  // builds the surface and caches it
        if (!load(first)) state.SkipWithError("the loading screen did not bring the house");
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Scenario s(loadingTheHouse(dir / "data"));
        const bool loaded = load(s);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError("the loading screen did not bring the house");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Log::removeSink(quiet);
}

BENCHMARK(BM_HouseLevelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HouseLevelFrameGhostChasing(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    {
        test::ScenarioOptions options;
        options.scene = "rumah";
        Scenario s(options);
        s.seconds(3.5f);  // past the lives screen: the player is free
        Transform& player = s.findWithTag("Player").transform();
        SceneObject& ghostObject = s.find("Hantu");
        Enemy& ghost = ghostObject.get<Enemy>();
        NavAgent& agent = ghostObject.get<NavAgent>();
        int frame = 0, seen = 0;
        double chased = 0;  // metres the ghost ran
        Vec3 last;
        // The corridor runs east to west at z 7.8 to 9; she faces north and steps east (D).
        auto lap = [&] {
            player.setPosition({6.0f, 1.05f, 8.4f});
            agent.warp({2.0f, 0, 8.4f});
            ghostObject.transform().setRotation(Quat::euler({0, 90, 0}));
            ghost.RestartEnemyStats();
            ghost.seePlayer = ghost.chasePlayer = true;
            ghost.searchPlayer = false;
            s.play("0 key down D\n2.95 key up D\n");
            last = ghostObject.transform().position();
        };
        lap();
        for (auto _ : state) {
            s.frame();
            const Vec3 now = ghostObject.transform().position();
            chased += std::hypot(now.x - last.x, now.z - last.z);
            last = now;
            seen += ghost.seePlayer;
            if (++frame % kLapFrames == 0) lap();
        }
        state.counters["ghost m/s"] = chased / (double(frame) * (1.0 / 60));
        state.counters["seeing her"] = frame ? seen / double(frame) : 0;
        state.counters["caught"] = ghost.catchPlayerState != 0;
    }
    Log::removeSink(quiet);
}

BENCHMARK(BM_HouseLevelFrameGhostChasing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
