// The small house's frame as a headless run plays it (tests/scenes/rumahkecil.json through the
// scenario harness): the ghost chasing the player from room A through the door it has to open,
// the player walking a circle in room B with the keyboard and mouse, and the interaction ray on
// her camera looking every frame. Every three seconds the door is shut again and both are put
// back, so the ghost keeps opening it and running through. Target: at most 0.3 ms of CPU a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "game/enemy/Enemy.h"
#include "game/world/Door.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {

using test::Scenario;

constexpr int kLapFrames = 180;

std::string walkingScript() {
    std::string script = "0 key down W\n0 mouse down 1\n";  // turning: a right-button drag
    for (int i = 1; i <= 58; ++i) script += std::to_string(0.05 * i) + " mouse move 6 0\n";
    return script + "2.95 key up W\n";
}

void BM_HouseFrameGhostChasingThroughADoor(benchmark::State& state) {
    const Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});
    {
        Scenario s({.scene = "tests/scenes/rumahkecil.json"});
        s.seconds(3.5f);  // past the lives screen: the player is free
        Transform& player = s.findWithTag("Player").transform();
        SceneObject& ghostObject = s.find("Hantu");
        Enemy& ghost = ghostObject.get<Enemy>();
        Door& door = s.get<Door>("PintuKunci");
        door.locked = false;
        int frame = 0, doorsOpened = 0;
        double chased = 0;  // metres the ghost ran
        Vec3 last;
        auto lap = [&] {
            door.state = 0;
            door.transform().setLocalRotation(Quat::identity());
            player.setPosition({-3, 1.05f, 10});
            ghostObject.transform().setPositionAndRotation({-3, 0, 0.5f}, Quat::identity());
            ghostObject.setActive(true);
            ghost.RestartEnemyStats();
            ghost.seePlayer = ghost.chasePlayer = true;
            ghost.searchPlayer = false;
            s.play(walkingScript());
            last = ghostObject.transform().position();
        };
        lap();
        for (auto _ : state) {
            s.frame();
            const Vec3 now = ghostObject.transform().position();
            chased += std::hypot(now.x - last.x, now.z - last.z);
            last = now;
            if (++frame % kLapFrames == 0) {
                doorsOpened += door.state != 0;
                lap();
            }
        }
        state.counters["ghost m/s"] = chased / (double(frame) * (1.0 / 60));
        state.counters["door opened per lap"] =
            frame >= kLapFrames ? doorsOpened / double(frame / kLapFrames) : 0;
    }
    Log::removeSink(quiet);
}

BENCHMARK(BM_HouseFrameGhostChasingThroughADoor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
