// What players feel of physics: the cost of a frame in a level-sized world, and of the ray casts
// the interaction ray and the enemy's eyes make against the level mesh.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/Walker.h"
#include "engine/physics/Body.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

namespace samerti {
namespace {

using bench::Walker;

// A 100 x 100 m rolling ground of 20,000 triangles, 200 walls and crates, 30 trigger volumes,
// 10 dynamic items and the walking player.
struct Level {
    Level() {
        physics = &world.addService<Physics>();
        constexpr int kCells = 100;
        std::vector<Vec3> vertices;
        std::vector<std::uint32_t> indices;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                vertices.push_back({float(x - kCells / 2),
                                    0.3f * std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.2f),
                                    float(z - kCells / 2)});
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const std::uint32_t a = std::uint32_t(z * (kCells + 1) + x), b = a + 1,
                                    c = a + kCells + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        SceneObject& ground = world.create("ground");
        ground.add<MeshCollider>().setTriangles(std::move(vertices), std::move(indices));

        for (int i = 0; i < 200; ++i) {
            SceneObject& wall = world.create("wall");
            wall.transform().setPosition(
                {float(i % 20) * 4.5f - 45, 1.5f, float(i / 20) * 9.0f - 45});
            wall.transform().setEulerAngles({0, float(i % 4) * 45.0f, 0});
            wall.add<BoxCollider>().size = {3, 3, 0.3f};
        }
        for (int i = 0; i < 30; ++i) {
            SceneObject& zone = world.create("zone");
            zone.transform().setPosition({float(i % 6) * 15 - 40, 1, float(i / 6) * 18 - 40});
            auto& box = zone.add<BoxCollider>();
            box.size = {4, 2, 4};
            box.isTrigger = true;
        }
        for (int i = 0; i < 10; ++i) {
            SceneObject& item = world.create("item");
            item.transform().setPosition({float(i) * 2 - 10, 2, 3});
            item.add<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
            item.add<Body>();
        }
        SceneObject& player = world.create("Player");
        player.transform().setPosition({2, 1.5f, 2});
        player.add<CharacterMover>();
        player.add<Walker>();
        for (int i = 0; i < 100; ++i) world.runFrame(0.02f);  // items settle and sleep
    }

    World world;
    Physics* physics = nullptr;
};

// One frame with one physics step: the player's move, the simulation and the trigger report.
void BM_LevelFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.world.runFrame(0.02f);
    state.counters["colliders"] = level.physics->colliderCount();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// 1,000 rays from eye height in a fan of directions, each down onto the level mesh or along it.
void BM_ThousandRayCasts(benchmark::State& state) {
    Level level;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const float a = float(i) * 0.0063f;
            const Vec3 origin{std::cos(a) * 30, 1.6f, std::sin(a * 1.3f) * 30};
            const Vec3 dir{std::cos(a * 7), -0.4f, std::sin(a * 7)};
            if (level.physics->rayCast(origin, dir, 20)) ++hits;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ThousandRayCasts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
