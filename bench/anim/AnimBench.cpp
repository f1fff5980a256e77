// What the animation step of one frame costs: many clip players (doors, lids, overlays, camera
// bob) and a few state machines turning a head toward a target, as a level has them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Clip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {
namespace {

// A looping clip moving and turning a child through four keys, with a footstep-like event.
Asset<Clip> swingClip() {
    auto clip = Clip::fromJson(nlohmann::json::parse(R"({"length": 2, "loop": true,
        "tracks": [
          {"path": "Daun", "property": "localPosition",
           "keys": [[0, [0, 0, 0]], [0.5, [0, 0.1, 0]], [1.5, [0, -0.1, 0]], [2, [0, 0, 0]]]},
          {"path": "Daun", "property": "localRotation",
           "keys": [[0, [0, 0, 0]], [0.5, [0, 45, 0]], [1.5, [0, -45, 0]], [2, [0, 0, 0]]]}],
        "events": [{"time": 1, "operation": "Tick"}]})"),
                               "swing");
    return {"clips/swing.json", clip.value()};
}

// Counts the clip events it receives, so events cost what a real call costs.
class Ticker : public Component {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
    static void reflect(TypeBuilder<Ticker>& t) { t.method("Tick", &Ticker::Tick); }
};

void BM_AnimationFrame(benchmark::State& state) {
    Types::add<Ticker>("AnimBenchTicker");
    World world;
    Animation& animation = world.addService<Animation>();
    const Asset<Clip> swing = swingClip();
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = world.create("Pintu" + std::to_string(i));
        world.create("Daun", &o.transform());
        o.add<Ticker>();
        ClipPlayer& player = o.add<ClipPlayer>();
        player.clips = {swing};
        player.play("swing");
    }
    // Machines with one state playing the same clip and a head that looks at a point.
    auto controller = std::make_shared<AnimController>();
    controller->states.push_back({"jalan", swing, 1, {}});
    struct Look : Component {
        void onLookAt(AnimStateMachine& m) override {
            m.setLookAtWeight(1);
            m.setLookAtPosition({3, 1.5f, 2});
        }
    };
    for (int i = 0; i < state.range(1); ++i) {
        SceneObject& o = world.create("Enemy" + std::to_string(i));
        world.create("Kepala", &world.create("Daun", &o.transform()).transform());
        o.add<Ticker>();
        o.add<Look>();
        AnimStateMachine& machine = o.add<AnimStateMachine>();
        machine.lookBone = "Daun/Kepala";
        machine.setController({"controllers/hantu.json", controller});
    }
    for (auto _ : state) animation.advance(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
BENCHMARK(BM_AnimationFrame)
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 10})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
