// A whole level frame, every engine service together, as a headless run has it: a player
// walking with a character mover, a ghost's navigation agent chasing her, 200 colliders, 30
// triggers, a 20,000-triangle level mesh, 32 playing sounds and a full UI canvas with a line
// being typed, and ten loose items.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/support/Walker.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Body.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextPrinter.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "tests/nav/Geometry.h"

namespace samerti {
namespace {

using bench::Walker;

// The ghost asks for a fresh path to the player every frame, as a chase does.
class Chaser : public Component {
public:
    // While this is empty, onFrame leaves the agent alone.
    Ref<SceneObject> target;
    void onFrame() override {
        // The position is read afresh each frame, so the destination follows the player as she
        // walks. The NavAgent must sit on the same object.
        if (target) object().get<NavAgent>().setDestination(target->transform().position());
    }
};

// Types a new line whenever the last one is done.
class Storyteller : public Component {
public:
    void onFrame() override {
        TextPrinter& printer = object().get<TextPrinter>();
        // Also true before anything was typed, so this starts the first line too; Level never
        // calls typeText itself.
        if (!printer.isTyping()) printer.typeText("Bapak : Kamu sekarang berada di alam samerti.");
    }
};

// Builds the whole scene in its constructor and warms it up, so a benchmark only has to run
// frames. Services come first, then the fixed geometry, the navigation rebuild, and last the
// things that move, sound or draw.
struct Level {
    World world;
    // The sink drops what it is given; its id is kept so that the destructor can unregister it.
    Log::SinkId quiet = Log::addSink([](LogLevel, std::string_view) {});

    Level() {
        world.addService<Input>().setScreenSize(1920, 1080);
        world.addService<VirtualInput>();
        Physics& physics = world.addService<Physics>();
        world.addService<Animation>();
        Navigation& navigation = world.addService<Navigation>();
        // Lets navigation read its geometry from physics without knowing it. The lambda holds
        // physics by reference, so it may be called only while that service exists.
        navigation.setGeometrySource(
            [&physics](std::vector<Vec3>& v, std::vector<int>& i, LayerMask layers) {
                physics.collectStaticGeometry(v, i, layers.bits);
            });
        world.addService<Audio>("silent");
        world.addService<Ui>();

        test::Geometry level = test::houseAndForest();
        // Copied element by element because the collider is given 32-bit unsigned indices; the
        // vertices can be moved as they are.
        std::vector<std::uint32_t> indices(level.indices.begin(), level.indices.end());
        world.create("level").add<MeshCollider>().setTriangles(std::move(level.vertices),
                                                               std::move(indices));
        // A grid of 20 by 10, two units apart, at height 20. The integer division picks the row: i
        // = 45 gives column 5 and row 2, so x = -10 and z = -6.
        for (int i = 0; i < 200; ++i) {
            SceneObject& crate = world.create("crate");
            crate.transform().setPosition(
                {float(i % 20) * 2.0f - 20, 20, float(i / 20) * 2.0f - 10});
            crate.add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        }
        // A grid of 6 by 5, eight units apart, so the 3-unit boxes do not overlap: i = 8 gives
        // column 2 and row 1, so x = -4 and z = -12.
        for (int i = 0; i < 30; ++i) {
            SceneObject& zone = world.create("zone");
            zone.transform().setPosition({float(i % 6) * 8 - 20, 1, float(i / 6) * 8 - 20});
            auto& box = zone.add<BoxCollider>();
            box.size = {3, 2, 3};
            box.isTrigger = true;
        }
        // Runs after the level mesh is in place, since that is what the geometry source collects,
        // and before the loose items, the player and the ghost exist.
        navigation.rebuild();
        for (int i = 0; i < 10; ++i) {  // keys and tools lying about: dynamic bodies
            SceneObject& item = world.create("item");
            item.transform().setPosition({float(i) - 5, 4, -3});
            item.add<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
            item.add<Body>();
        }

        SceneObject& player = world.create("Player");
        player.transform().setPosition({0, 1.5f, 0});
        player.add<CharacterMover>();
        player.add<Walker>();
        SceneObject& ghost = world.create("kuntilanak");
        ghost.transform().setPosition({6, 0, 6});
        ghost.add<NavAgent>();
        ghost.add<Chaser>().target = &player;

        // One clip of 44,100 constant samples, shared by all 32 sources.
        auto clip =
            std::make_shared<const AudioClip>(1, 22050, std::vector<float>(22050 * 2, 0.1f));
        for (int i = 0; i < 32; ++i) {
            SceneObject& speaker = world.create("sound");
            speaker.transform().setPosition({float(i) - 16, 1, 5});
            AudioSource& source = speaker.add<AudioSource>();
            source.clip = Asset<AudioClip>("generated", clip);
            // The clip holds two seconds at 22,050 samples a second, as long as the warm-up below,
            // so without looping the sounds would be over by the time measuring starts.
            source.loop = true;
            source.spatialBlend = 1;
            source.play();
        }

        SceneObject& canvas = world.create("canvas");
        canvas.add<Canvas>();
        for (int i = 0; i < 30; ++i) {
            SceneObject& element = world.create("element", &canvas.transform());
            UiRect& rect = element.add<UiRect>();
            // Spreads the elements over the canvas by fractions of its size: i = 8 is anchored at
            // (2/6, 1/5). Equal anchors leave sizeDelta as the element's size.
            rect.anchorMin = rect.anchorMax = {float(i % 6) / 6, float(i / 6) / 5};
            rect.sizeDelta = {120, 60};
            if (i % 3 == 0) element.add<UiText>().text = "Tombol " + std::to_string(i);
            else element.add<UiImage>();
        }
        SceneObject& dialogue = world.create("dialogue", &canvas.transform());
        dialogue.add<UiRect>().sizeDelta = {1200, 200};
        dialogue.add<UiText>();
        // The UiText has to be added before this line, which takes its address.
        dialogue.add<TextPrinter>().target = &dialogue.get<UiText>();
        dialogue.add<Storyteller>();

        // Two simulated seconds, outside the timed loop, so the chase, the typing and the loose
        // bodies are under way before the first measured frame.
        for (int i = 0; i < 120; ++i) world.runFrame(1.0f / 60);  // crates settle
    }
    // Runs before the members are destroyed, so the sink is already gone while the world is torn
    // down.
    ~Level() { Log::removeSink(quiet); }
};

void BM_LevelFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.world.runFrame(1.0f / 60);
    // What was really at work, so a figure from a half-idle world cannot pass unnoticed.
    const SceneObject* ghost = level.world.find("kuntilanak");
    // Reads 1 or 0, as of the last frame; a 0 means that the ghost was not following a path then.
    state.counters["ghostHasPath"] = ghost->get<NavAgent>().hasPath();
    state.counters["ghostSpeed"] = length(ghost->get<NavAgent>().velocity());
    state.counters["sounds"] = double(level.world.service<Audio>().soundCount());
    state.counters["surface"] = level.world.service<Navigation>().surface() != nullptr;
    // The constructor itself adds 241: the mesh, 200 crates, 30 zones and 10 items.
    state.counters["colliders"] = level.world.service<Physics>().colliderCount();
    state.SetLabel("all headless services; 60 frames a second");
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
