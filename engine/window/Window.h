#pragma once
// Window: the desktop window, its OpenGL 3.3 core context and its events. The windowed host
// opens one, builds the Renderer on it, and each frame pumps its events into Input, runs the
// world's frame, swaps, and waits out the frame rate cap.
//
//     Result<std::unique_ptr<Window>> window = Window::open({.title = "samerti"});
//     if (!window) { Log::error(window.error()); return 1; }  // names the fault, suggests
//     --headless Renderer::addTo(world, **window);                         // after the other
//     services while (window->pumpEvents(input)) {
//         world.runFrame(window->limitFrameRate(app.targetFrameRate()));
//         window->swap();
//     }
//
// Keys the window keeps for itself: F11 and Alt+Return toggle fullscreen. The cursor follows
// Input's flags at every pump: a locked cursor turns on relative mouse mode (keyboard-and-mouse
// look), an invisible one is hidden. The touch scheme feeds the held left button as finger 0 too
// (EventTranslator.h); the host then switches the Ui's own mouse pointer off so one press is not
// seen twice. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/RenderSurface.h"
#include "engine/window/EventTranslator.h"

struct SDL_Window;

namespace samerti {

class Input;

struct WindowConfig {
    std::string title = "samerti";
    int width = 1280;  // screen units, > 0
    int height = 720;
    bool fullscreen = false;    // the desktop's resolution, borderless
    bool vsync = true;          // wait for the display at swap
    bool hidden = false;        // never shown (off-screen tests and tools)
    bool mouseAsTouch = false;  // touch scheme: the held left button is finger 0
};

class Window final : public RenderSurface {
public:
    // Opens the window with a current OpenGL 3.3 core context. A failure names what is missing
    // (no display, no such context) and suggests --headless.
    [[nodiscard]] static Result<std::unique_ptr<Window>> open(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds every event since the last call into `input` and keeps its screen size and cursor
    // in step. Returns false once the window has been asked to close.
    bool pumpEvents(Input& input);
    // Shows the frame drawn since the last swap.
    void swap();
    // Waits until at least 1 / fps seconds have passed since the previous call (fps <= 0: no
    // wait) and returns the real seconds since then, the frame length to run.
    float limitFrameRate(int fps);

    [[nodiscard]] bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    [[nodiscard]] bool vsync() const { return vsync_; }
    // Returns false (keeping the current setting) when the driver refuses.
    bool setVsync(bool on);
    void setMouseAsTouch(bool on) { events_.setMouseAsTouch(on); }

    // Size in screen units and in drawable pixels.
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    [[nodiscard]] int drawableWidth() const override;
    [[nodiscard]] int drawableHeight() const override;

private:
    Window() = default;
    void syncScreen(Input& input);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    EventTranslator events_;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool relative_ = false;
    bool cursorShown_ = true;
    unsigned long long lastFrame_ = 0;  // performance counter at the previous limitFrameRate
};

}  // namespace samerti
