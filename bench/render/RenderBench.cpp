// Frame cost of a full level on the desktop renderer: 2,000 meshes, 8 lights (the flashlight and
// seven lamps), fog, and a canvas with every kind of control the game shows. Needs a display;
// run it under `xvfb-run -a -s "-screen 0 1280x1024x24"` with LIBGL_ALWAYS_SOFTWARE=1 on a
// machine without one. CPU time is the main thread's: what the game pays per frame on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Register.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Register.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/window/Window.h"

namespace samerti {
namespace {

// Builds the scene that the two frame benchmarks time and owns all it needs but the window. The
// constructor writes textures to a temporary folder, starts a world with its services and
// renderer, then fills in the meshes, lights and canvas. After that each call of frame() plays and
// presents one frame. input, renderer and dialogue are plain pointers to things that live in the
// world, so they are valid only until it is reset.
class Level {
public:
    explicit Level(Window& window) : window_(window) {
        registerUiTypes();
        registerRenderTypes();
        // The folder doubles as the world's asset folder below, so a mesh's "textures/t0.png"
        // names a file written here. The files are written before any object that refers to them
        // exists.
        folder_ = std::filesystem::temp_directory_path() / "samerti-render-bench";
        std::filesystem::create_directories(folder_ / "textures");
        for (int i = 0; i < 3; ++i) {
            Texture t{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
            for (size_t p = 0; p < t.pixels.size(); p += 4) {
                // Gives each pixel a brightness from 40 to 239, shifted by 90 for each texture so
                // the three differ. Pixel 5 of texture 1: 5 * 37 + 90 = 275, 275 % 200 = 75, plus
                // 40 is 115. Green and blue then become 86 and 57, a brownish tone.
                const auto v = std::uint8_t((p / 4 * 37 + size_t(i) * 90) % 200 + 40);
                t.pixels[p] = v;
                t.pixels[p + 1] = std::uint8_t(v * 3 / 4);
                t.pixels[p + 2] = std::uint8_t(v / 2);
                t.pixels[p + 3] = 255;
            }
            (void)writePng(folder_ / ("textures/t" + std::to_string(i) + ".png"), t);
        }
        world = std::make_unique<World>(WorldConfig{.assetFolder = folder_});
        input = &world->addService<Input>();
        world->addService<VirtualInput>();
        world->addService<Ui>();
        renderer = Renderer::addTo(*world, window).value();
        renderer->setSettings({.ambient = {0.08f, 0.08f, 0.1f, 1},
                               .fog = true,
                               .fogColor = {0.02f, 0.02f, 0.03f, 1},
                               .fogStart = 4,
                               .fogEnd = 30});
        buildWorld();
        buildCanvas();
    }

    // The world goes first, while the window it renders to is still open and its asset folder
    // still exists. The benchmark library may call a benchmark function several times to settle on
    // an iteration count, so each Level leaves no files behind for the next.
    ~Level() {
        world.reset();
        std::filesystem::remove_all(folder_);
    }

    // Events are pumped before the world runs so that this frame sees them, and the swap comes
    // last to present what was drawn. The step is 1/60 s of game time however long the frame
    // really took, which keeps the work independent of the machine's speed.
    void frame() {
        window_.pumpEvents(*input);
        world->runFrame(1.0f / 60);
        window_.swap();
    }

    std::unique_ptr<World> world;
    Input* input = nullptr;
    Renderer* renderer = nullptr;
    // Set by buildCanvas(); the typing benchmark changes how much of this text is visible.
    UiText* dialogue = nullptr;

private:
    void buildWorld() {
        // A fixed seed repeats the same level on each run, so timings can be compared. Braced
        // lists are evaluated left to right, which fixes the order of the draws; adding or moving
        // one changes all the meshes after it.
        Random random(7);
        const char* shapes[] = {"box", "box", "box", "cylinder", "sphere", "capsule", "cone"};
        for (int i = 0; i < 2000; ++i) {
            SceneObject& o = world->create("Mesh");
            o.transform().setPosition({random.range(-40.0f, 40.0f), random.range(0.0f, 3.0f),
                                       random.range(-40.0f, 40.0f)});
            o.transform().setEulerAngles({0, random.range(0.0f, 360.0f), 0});
            o.transform().setLocalScale(
                {random.range(0.5f, 2.0f), random.range(0.5f, 3.0f), random.range(0.5f, 2.0f)});
            MeshRenderer& m = o.add<MeshRenderer>();
            m.mesh = shapes[i % 7];
            m.color = {random.range(0.4f, 1.0f), random.range(0.4f, 1.0f), random.range(0.4f, 1.0f),
                       1};
            // Half the meshes are textured. Even indices still reach all three files: 0, 2 and 4
            // take t0, t2 and t1. The 3 must match the number of textures the constructor writes.
            if (i % 2 == 0) m.texture = "textures/t" + std::to_string(i % 3) + ".png";
        }
        SceneObject& player = world->create("Player");
        player.transform().setPosition({0, 1.6f, -20});
        Camera& camera = player.add<Camera>();
        // The farthest mesh centre is about 72 m from the player (40 m sideways, 60 m along z), so
        // the far plane lies beyond all of them.
        camera.farClip = 100;
        Light& torch = player.add<Light>();
        torch.kind = LightKind::Spot;
        torch.range = 25;
        torch.spotAngle = 45;
        for (int i = 0; i < 7; ++i) {
            SceneObject& lamp = world->create("Lamp");
            // Spreads the lamps along x from -30 to 30 while z cycles through -15, 0 and 15: lamp
            // 4 stands at x = 10, z = 0.
            lamp.transform().setPosition({float(i * 10 - 30), 3, float((i % 3) * 15 - 15)});
            Light& l = lamp.add<Light>();
            l.color = {1, 0.8f, 0.6f, 1};
            l.range = 12;
        }
    }

    // Creates a child rectangle pinned to a single point of its parent, since both anchors get the
    // same value; position is the offset from there. Returning the object lets calls nest, so that
    // an image or text can be added to it in the same expression.
    SceneObject& ui(SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
        SceneObject& o = world->create("Ui", &parent.transform());
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return o;
    }

    UiImage& image(SceneObject& o, Color c) {
        UiImage& i = o.add<UiImage>();
        i.color = c;
        return i;
    }

    UiText& text(SceneObject& o, std::string value, float size) {
        UiText& t = o.add<UiText>();
        t.text = std::move(value);
        t.fontSize = size;
        return t;
    }

    void buildCanvas() {
        SceneObject& root = world->create("Canvas");
        // The same size as the window that openWindow() asks for.
        root.add<Canvas>().referenceResolution = {1280, 720};
        // Joystick: border and knob.
        SceneObject& stick = ui(root, {0, 0}, {160, 160}, {220, 220});
        image(stick, {1, 1, 1, 0.3f});
        image(ui(stick, {0.5f, 0.5f}, {0, 0}, {90, 90}), {1, 1, 1, 0.6f});
        // Five game buttons with labels.
        const char* labels[] = {"Ambil", "Jongkok", "Buang", "Keluar", "Jeda"};
        for (int i = 0; i < 5; ++i) {
            SceneObject& b =
                ui(root, {1, 0}, {-90.0f - float(i % 3) * 120, 90.0f + float(i / 3) * 120},
                   {100, 100});
            image(b, {0.1f, 0.1f, 0.1f, 0.7f});
            text(ui(b, {0.5f, 0.5f}, {0, 0}, {100, 40}), labels[i], 22).alignment =
                TextAlign::MiddleCenter;
        }
        // Lives, mission and frame-rate texts.
        text(ui(root, {0, 1}, {160, -40}, {300, 50}), "Nyawa : 3", 32);
        text(ui(root, {0.5f, 1}, {0, -40}, {600, 50}), "Misi : Mencari kuburan laras", 28)
            .alignment = TextAlign::UpperCenter;
        text(ui(root, {1, 1}, {-80, -30}, {140, 40}), "60 FPS", 20);
        // Settings panel: a slider (track, fill, handle) and a loading bar.
        SceneObject& track = ui(root, {0.5f, 0.5f}, {0, -200}, {400, 20});
        image(track, {0.3f, 0.3f, 0.3f, 1});
        // Half the width of the 400-unit track, to agree with the handle in the middle.
        image(ui(track, {0, 0.5f}, {100, 0}, {200, 20}), {0.8f, 0.1f, 0.1f, 1});
        image(ui(track, {0.5f, 0.5f}, {0, 0}, {30, 40}), Color::white());
        UiImage& loading = image(ui(root, {0.5f, 0}, {0, 30}, {600, 16}), Color::red());
        loading.fillMethod = FillMethod::Horizontal;
        loading.setFillAmount(0.6f);
        // The verse panel: Indonesian and Arabic.
        SceneObject& verse = ui(root, {0.5f, 0.5f}, {0, 120}, {900, 220});
        image(verse, {0, 0, 0, 0.75f});
        text(ui(verse, {0.5f, 1}, {0, -50}, {860, 80}),
             "Bismillahirrahmanirrahim, dengan menyebut nama Allah yang Maha Pengasih lagi Maha "
             "Penyayang",
             26);
        text(ui(verse, {0.5f, 0}, {0, 60}, {860, 100}), "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", 40).alignment =
            TextAlign::MiddleRight;
        // The conversation panel with a long wrapped line.
        SceneObject& talk = ui(root, {0.5f, 0}, {0, 160}, {1000, 140});
        image(talk, {0, 0, 0, 0.8f});
        dialogue =
            &text(ui(talk, {0.5f, 0.5f}, {0, 0}, {960, 120}),
                  "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, lebih tepatnya "
                  "kamu telah ke tempelan oleh kunti tersebut dan ia akan selalu mengikuti "
                  "kemanapun kamu pergi.",
                  24);
        // Full-screen overlays: health tint, blood and fade.
        for (Color c : {Color{1, 0, 0, 0.2f}, Color{0.5f, 0, 0, 0.1f}, Color{0, 0, 0, 0.05f}}) {
            SceneObject& o = world->create("Overlay", &root.transform());
            o.add<UiRect>().fillParent();
            // Keeps the overlays, which cover the whole canvas, from catching pointer input meant
            // for the controls.
            image(o, c).raycastTarget = false;
        }
    }

    // Not owned: the window must outlive the Level. The benchmarks ensure this by declaring the
    // window first, as locals are destroyed in reverse order.
    Window& window_;
    std::filesystem::path folder_;
};

// Returns null when no window can be opened, having already marked the benchmark as skipped with
// the reason; the caller must then return without using it. Vertical sync is off so that the
// display's refresh rate does not pace the frames being timed.
std::unique_ptr<Window> openWindow(benchmark::State& state) {
    auto window =
        Window::open({.title = "render bench", .width = 1280, .height = 720, .vsync = false});
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return nullptr;
    }
    return std::move(*window);
}

// Called once after the timed loop, so the counters show the statistics as they stand then, not an
// average over the iterations.
void report(benchmark::State& state, const RenderStats& s) {
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["meshesDrawn"] = s.meshesDrawn;
    state.counters["meshesCulled"] = s.meshesCulled;
    state.counters["lights"] = s.lights;
    state.counters["uiQuads"] = s.uiQuads;
    state.counters["textLayouts"] = s.textLayouts;
}

// A frame of play: nothing on the canvas changes, every text comes from its cache.
void BM_LevelFrame(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    Level level(*window);
    // One frame outside the timing takes the first-use work, so that the loop measures the steady
    // state.
    level.frame();
    for (auto _ : state) level.frame();
    report(state, level.renderer->stats());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond);

// A frame while a conversation line is being typed: one text grows by a character per frame.
void BM_LevelFrameTyping(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    Level level(*window);
    level.frame();
    int shown = 0;
    for (auto _ : state) {
        // Runs through 1 to 159 and back to 0. The line has 170 characters, so the count never
        // passes its end and each frame shows a different amount of text.
        level.dialogue->maxVisibleCharacters = shown = (shown + 1) % 160;
        level.frame();
    }
    report(state, level.renderer->stats());
}
BENCHMARK(BM_LevelFrameTyping)->Unit(benchmark::kMillisecond);

// The layout of a text being typed, alone (no display needed): a two-line conversation line and
// a verse in Arabic script, laid out again for each character shown, with their layout record.
void BM_TextLayoutTyping(benchmark::State& state) {
    // Kept across iterations, so whatever it retains from one layout is there for the next.
    TextRenderer text;
    const std::string line = state.range(0) == 0
                                 ? "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, "
                                   "lebih tepatnya kamu telah ke tempelan oleh kunti tersebut"
                                 : "قُلْ أَعُوذُ بِرَبِّ النَّاسِ مَلِكِ النَّاسِ إِلَٰهِ النَّاسِ";
    size_t shown = 0;
    for (auto _ : state) {
        // Counts bytes, not characters, from 1 to size - 1 and then 0. Arabic letters take two
        // bytes each in UTF-8, so a pass over the verse has about two steps per letter.
        shown = (shown + 1) % line.size();
        benchmark::DoNotOptimize(text.render({.text = line,
                                              .visibleBytes = shown,
                                              .pixelSize = 24,
                                              .boxWidth = 900,
                                              .boxHeight = 120}));
    }
}
// Argument 0 selects the Indonesian line and 1 the Arabic verse, reported as separate results.
BENCHMARK(BM_TextLayoutTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
