// What navigation costs the player: building a level's surface on a scene load, reading it back
// from the cache instead, and moving agents every frame.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Register.h"
#include "engine/scene/World.h"
#include "tests/nav/Geometry.h"

namespace samerti {
namespace {

const test::Geometry& level() {
    static const test::Geometry g = test::houseAndForest();
    return g;
}

// Keeps the service's one line per load out of the timings' output.
struct QuietLog {
    LogCapture capture;
};

void BM_BuildSurface(benchmark::State& state) {
    const test::Geometry& g = level();
    int polygons = 0;
    for (auto _ : state) {
        NavMeshBuild build = NavMesh::build(g.vertices, g.indices);
        if (build.status != NavBuildStatus::Built) {
            state.SkipWithError(build.error.c_str());
            return;
        }
        polygons = build.mesh->polygonCount();
    }
    state.counters["triangles"] = g.triangleCount();
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A scene load that finds its surface in the cache: geometry handed over, hashed, file read,
// checked and wrapped for queries.
void BM_LoadSurfaceFromCache(benchmark::State& state) {
    QuietLog quiet;
    const auto folder =
        std::filesystem::temp_directory_path() / ("samerti-nav-bench-" + std::to_string(getpid()));
    World world;
    Navigation& nav = world.addService<Navigation>(folder);
    nav.setGeometrySource([](std::vector<Vec3>& v, std::vector<int>& i, LayerMask) {
        v = level().vertices;
        i = level().indices;
    });
    nav.rebuild();  // fills the cache
    for (auto _ : state) {
        nav.rebuild();
        if (nav.surfaceOrigin() != NavSurfaceOrigin::Cache) {
            state.SkipWithError("the surface did not come from the cache");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoadSurfaceFromCache)->Unit(benchmark::kMillisecond);

// Agents chasing targets across the level, a new destination every frame as the enemy's chase
// sets one: the cost of one frame of the navigation service.
void BM_AgentFrame(benchmark::State& state) {
    QuietLog quiet;
    registerNavTypes();
    World world;
    Navigation& nav = world.addService<Navigation>();
    nav.setGeometrySource([](std::vector<Vec3>& v, std::vector<int>& i, LayerMask) {
        v = level().vertices;
        i = level().indices;
    });
    nav.rebuild();
    std::vector<NavAgent*> agents;
    for (int a = 0; a < state.range(0); ++a) {
        SceneObject& o = world.create("agent");
        o.transform().setPosition({-40.0f + 3.0f * float(a), 0, -42});
        agents.push_back(&o.add<NavAgent>());
    }
    world.runFrame(0.02f);
    long frame = 0;
    for (auto _ : state) {
        // The target circles through the forest and the house.
        const float t = float(frame++) * 0.002f;
        const Vec3 target{25 * std::sin(t), 0, 25 * std::cos(t * 0.7f)};
        for (NavAgent* agent : agents) agent->setDestination(target);
        world.runFrame(0.02f);
    }
    int moving = 0;
    for (NavAgent* agent : agents) moving += length(agent->velocity()) > 0 ? 1 : 0;
    state.counters["agents"] = double(agents.size());
    state.counters["moving"] = moving;
}
BENCHMARK(BM_AgentFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
