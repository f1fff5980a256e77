// What the UI costs per frame on a full level screen: the touch controls, the texts of the
// forest level, a conversation being typed and the (hidden) settings panel, with one finger on
// the joystick and one turning the view.

#include <string>

#include <benchmark/benchmark.h>

#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Register.h"
#include "engine/ui/TextPrinter.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

namespace samerti {
namespace {

// The two literals join into one string, the line that the dialogue keeps typing.
constexpr const char* kLine =
    "Bapak : Kamu telah di bawa oleh makhluk halus bersosok kunti, lebih tepatnya kamu telah ke "
    "tempelan oleh kunti tersebut dan ia akan selalu mengikuti kemanapun kamu pergi.";

// Must stay where it was constructed, since the printer's completed handler captures this. Members
// initialise in declaration order, so world has to come before the service references made from
// it.
struct LevelScreen {
    World world;
    Input& input = world.addService<Input>();
    VirtualInput& buttons = world.addService<VirtualInput>();
    Ui& ui = world.addService<Ui>();
    SceneObject& canvasObject = world.create("Canvas");
    TextPrinter* printer = nullptr;
    // Counted in rect(), which the other helpers go through, so the canvas itself is left out. The
    // constructor ends at 39, of which 15 belong to the settings panel: the panel, two sliders of
    // three parts and four buttons of two.
    int elements = 0;

    LevelScreen() {
        registerUiTypes();
        input.setScreenSize(2400, 1080);
        canvasObject.add<Canvas>();

        // Full-screen overlays that let pointers through.
        for (const char* name : {"healthImpact", "bloodScreen", "fadeScreen"})
            stretched(name, &canvasObject.transform()).raycastTarget = false;

        SceneObject& base = image("Joystick", {260, 260}, {320, 320}).object();
        base.add<JoystickWidget>();
        // Placed from the parent's corner: (160, 160) is the middle of the 320 by 320 base.
        image("Knob", {160, 160}, {130, 130}, &base.transform());

        const char* names[] = {"Pause", "Interact", "Crouch", "Drop", "Unhide"};
        // Two staggered columns: i = 0 lands at (1750, 200), i = 1 at (1860, 350), i = 2 at (1750,
        // 500).
        for (int i = 0; i < 5; ++i)
            button(names[i], {1750 + 110 * float(i % 2), 200 + 150 * float(i)});

        text("txtmisi", {960, 1040}, {900, 60}, "Misi : Menyelamatkan sulis di rumah tua");
        text("fpsText", {80, 1040}, {140, 60}, "60");
        SceneObject& verse = image("objayat", {960, 700}, {1200, 300}).object();
        text("txtayat", {600, 200}, {1100, 100}, "Bismillahirrahmanirrahim", &verse.transform());
        text("txtarab", {600, 80}, {1100, 100}, "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", &verse.transform());

        SceneObject& dialog = image("StoryDialogue", {960, 180}, {1400, 300}).object();
        UiText& line = text("Line", {700, 170}, {1300, 220}, "", &dialog.transform());
        printer = &dialog.add<TextPrinter>();
        printer->target = &line;
        // Starting the line again on completion keeps text being typed however many frames the
        // benchmark runs; without it, later frames would measure a finished line.
        printer->completed.add([this] { printer->typeText(kLine); });
        button("Next", {1300, 40}, &dialog.transform());

        SceneObject& settings = image("pausePanel", {960, 540}, {1000, 700}).object();
        for (int i = 0; i < 2; ++i) {
            UiImage& track = image(i ? "sensitivitySlider" : "volumeSlider",
                                   {500, 500 - 150 * float(i)}, {700, 40}, &settings.transform());
            UiSlider& slider = track.object().add<UiSlider>();
            // The slider gets plain pointers to the rects that rect() put on the Fill and Handle
            // objects.
            slider.fill =
                &image("Fill", {0, 20}, {0, 40}, &track.transform()).object().get<UiRect>();
            slider.handle =
                &image("Handle", {0, 20}, {60, 60}, &track.transform()).object().get<UiRect>();
        }
        for (int i = 0; i < 4; ++i)
            button("PanelButton", {200 + 200 * float(i), 100}, &settings.transform());
        // Switched off last, through the parent, so the whole panel is built but hidden.
        settings.setActive(false);

        printer->typeText(kLine);
        // Finger 0 lands on the joystick's centre; finger 1 starts to the right of the column of
        // buttons.
        input.touchBegin(0, {260, 260});
        input.touchBegin(1, {2000, 600});
        // One frame runs before any timing. BM_IsPointerOverUi runs none of its own, so its
        // queries see the screen as this frame left it.
        world.runFrame(1 / 60.0f);
    }

    // A null parent means the canvas. Both anchors sit on the parent's corner, so center is
    // measured from there and sizeDelta is the full size.
    UiRect& rect(const std::string& name, Vec2 center, Vec2 size, Transform* parent) {
        ++elements;
        UiRect& r = world.create(name, parent ? parent : &canvasObject.transform()).add<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = center;
        r.sizeDelta = size;
        return r;
    }
    UiImage& image(const std::string& name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
        return rect(name, center, size, parent).object().add<UiImage>();
    }
    UiImage& stretched(const std::string& name, Transform* parent) {
        UiRect& r = rect(name, {}, {}, parent);
        r.fillParent();
        return r.object().add<UiImage>();
    }
    UiText& text(const std::string& name, Vec2 center, Vec2 size, const std::string& value,
                 Transform* parent = nullptr) {
        UiText& t = rect(name, center, size, parent).object().add<UiText>();
        t.text = value;
        return t;
    }
    void button(const std::string& name, Vec2 center, Transform* parent = nullptr) {
        UiImage& face = image(name, center, {130, 130}, parent);
        face.object().add<UiButton>();
        text("Label", {65, 65}, {120, 40}, name, &face.transform());
    }
};

void BM_LevelScreenFrame(benchmark::State& state) {
    LevelScreen screen;
    float t = 0;
    for (auto _ : state) {
        t += 1 / 60.0f;
        // Runs from -20 to 19, about a step a frame, then jumps back. When int(t * 60) is 30 it is
        // 10, which puts finger 0 at (290, 240) and finger 1 at (2050, 610).
        const float wobble = float(int(t * 60) % 40) - 20;
        screen.input.touchMove(0, {260 + 3 * wobble, 260 - 2 * wobble});
        screen.input.touchMove(1, {2000 + 5 * wobble, 600 + wobble});
        screen.world.runFrame(1 / 60.0f);
        benchmark::DoNotOptimize(screen.ui.drawList().data());
    }
    // Includes the hidden panel's elements, whereas drawn is the size of the last frame's draw
    // list.
    state.counters["elements"] = screen.elements;
    state.counters["drawn"] = double(screen.ui.drawList().size());
}
BENCHMARK(BM_LevelScreenFrame);

// The player's look area asks this for every touch in every physics step.
void BM_IsPointerOverUi(benchmark::State& state) {
    LevelScreen screen;
    for (auto _ : state) benchmark::DoNotOptimize(screen.ui.isPointerOverUi(1));
}
BENCHMARK(BM_IsPointerOverUi);

}  // namespace
}  // namespace samerti
