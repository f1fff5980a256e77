#pragma once
// A small window, a world with input, UI and the renderer, and helpers to read the frame back.
// Tests that need a display skip when there is none (CI runs them under xvfb-run).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Register.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Register.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/window/Window.h"
#include "tests/support/TempFolder.h"

namespace samerti {

// Roughly the colour `c`, channel by channel, within `tolerance` (0 to 255).
inline bool near(std::array<std::uint8_t, 4> pixel, Color c, int tolerance = 40) {
    const int want[3] = {int(c.r * 255), int(c.g * 255), int(c.b * 255)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(pixel[size_t(i)]) - want[i]) > tolerance) return false;
    return true;
}

// Opens a small window for picture tests. Without a display the test is skipped (CI runs these
// under xvfb-run); with one, a window that does not open fails it, so a broken OpenGL stack under
// the virtual display cannot pass every picture test by skipping them. Gives nullptr when the
// test is skipped or has failed; return then (from SetUp, the test body then does not run).
inline std::unique_ptr<Window> openTestWindow(int width, int height) {
    // The skip and the failure are recorded from lambdas: gtest's macros return from where
    // they stand, and this function returns a window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        [] { GTEST_SKIP() << "no display (the CI runs these under xvfb-run)"; }();
        return nullptr;
    }
    // A loaded machine's virtual display now and then refuses one connection; a broken OpenGL
    // stack refuses every one, and fails the test.
    Result<std::unique_ptr<Window>> window = fail("not tried");
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        window = Window::open({.title = "render test", .width = width, .height = height, .vsync = false});
    }
    if (!window) {
        [&] { FAIL() << "a display is set but the window does not open: " << window.error(); }();
        return nullptr;
    }
    return std::move(*window);
}

class RenderTest : public ::testing::Test {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

protected:
    void SetUp() override {
        window = openTestWindow(kWidth, kHeight);
        if (!window) return;  // skipped, or failed where a display is set
        registerUiTypes();
        registerRenderTypes();
        std::filesystem::create_directories(assetDir / "scenes");
        world = std::make_unique<World>(WorldConfig{.assetFolder = assetDir.root()});
        input = &world->addService<Input>();
        world->addService<VirtualInput>();
        ui = &world->addService<Ui>();
        Result<Renderer*> made = Renderer::addTo(*world, *window);
        ASSERT_TRUE(made) << made.error();
        renderer = *made;
    }

    void TearDown() override {
        world.reset();
        window.reset();
    }

    // Runs one frame and reads it back (the back buffer, before any swap).
    Texture frame() {
        window->pumpEvents(*input);
        world->runFrame(1.0f / 60);
        Texture picture = renderer->readFrame();
        window->swap();
        return picture;
    }

    // A camera at `position` looking along +Z.
    Camera& camera(Vec3 position = {0, 0, 0}, Color clear = {0.1f, 0.1f, 0.1f, 1}) {
        SceneObject& o = world->create("Camera");
        o.transform().setPosition(position);
        Camera& c = o.add<Camera>();
        c.clearColor = clear;
        return c;
    }

    MeshRenderer& mesh(const std::string& name, Vec3 position, Color color,
                       std::string shape = "box") {
        SceneObject& o = world->create(name);
        o.transform().setPosition(position);
        MeshRenderer& m = o.add<MeshRenderer>();
        m.mesh = std::move(shape);
        m.color = color;
        return m;
    }

    // A canvas of one pixel per unit over the whole window.
    SceneObject& canvas() {
        SceneObject& o = world->create("Canvas");
        Canvas& c = o.add<Canvas>();
        c.scaleMode = CanvasScaleMode::ConstantPixelSize;
        c.scaleFactor = 1;
        return o;
    }

    // A UI object under `parent` covering [min, min + size] in pixels from the bottom-left.
    SceneObject& uiObject(SceneObject& parent, const std::string& name, Vec2 min, Vec2 size) {
        SceneObject& o = world->create(name, &parent.transform());
        UiRect& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.anchoredPosition = min;
        r.sizeDelta = size;
        return o;
    }

    std::unique_ptr<Window> window;
    test::TempFolder assetDir;
    std::unique_ptr<World> world;
    Input* input = nullptr;
    Ui* ui = nullptr;
    Renderer* renderer = nullptr;
};

}  // namespace samerti
