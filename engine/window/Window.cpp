/*
 * Owns the SDL window and its OpenGL context and runs the per-frame work around them. open builds
 * everything or returns an error message for the player. pumpEvents drains SDL's queue, keeps
 * fullscreen shortcuts and quitting for itself, passes the rest to the EventTranslator, and then
 * applies the cursor state that Input asks for. limitFrameRate waits out the frame and returns its
 * length, measured from the mark left by its previous call.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace samerti {

Result<std::unique_ptr<Window>> Window::open(const WindowConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("no display to open a window on (") + SDL_GetError() +
                    "); run with --headless to play without one");
    }
    // Without a display SDL falls back to drivers that draw nowhere; a player would see nothing.
    // Only a hidden window (tests, tools) or an explicit SDL_VIDEODRIVER may use them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !config.hidden &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        // No Window exists yet to do this in its destructor, so the subsystem is released by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display to open a window on (only SDL's " + driver +
                    " driver is available); run with --headless to play without one");
    }
    // From here on the destructor cleans up: an early return destroys whatever has been made so
    // far and releases the video subsystem.
    std::unique_ptr<Window> w(new Window());
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!w->window_) {
        return fail(std::string("cannot open a window with OpenGL (") + SDL_GetError() +
                    "); run with --headless to play without one");
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        return fail(std::string("this display offers no OpenGL 3.3 core context (") +
                    SDL_GetError() + "); run with --headless to play without one");
    }
    // The version is ten times the major plus the minor, so 33 is 3.3. The query needs a current
    // context, which SDL_GL_CreateContext has just provided.
    if (epoxy_gl_version() < 33) {
        return fail("this display's OpenGL is version " + std::to_string(epoxy_gl_version() / 10) +
                    "." + std::to_string(epoxy_gl_version() % 10) +
                    ", the game needs 3.3; run with --headless to play without it");
    }
    w->fullscreen_ = config.fullscreen;
    // A refusal is logged only when vsync was wanted; the window opens either way.
    if (!w->setVsync(config.vsync) && config.vsync)
        Log::info("window: the driver does not wait for the display; frames are capped by time");
    w->events_.setMouseAsTouch(config.mouseAsTouch);
    w->events_.setScreen(w->width(), w->height(), w->drawableWidth(), w->drawableHeight());
    // Starts the clock for the first limitFrameRate call, leaving the time spent opening the
    // window out of it.
    w->lastFrame_ = SDL_GetPerformanceCounter();
    return w;
}

// The context goes before its window, and the subsystem last. The checks matter when open gave up
// halfway.
Window::~Window() {
    if (relative_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// Input gets the size in drawable pixels, the same units as the positions the translator feeds it.
void Window::syncScreen(Input& input) {
    events_.setScreen(width(), height(), drawableWidth(), drawableHeight());
    input.setScreenSize(drawableWidth(), drawableHeight());
}

bool Window::pumpEvents(Input& input) {
    bool keepRunning = true;
    syncScreen(input);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            keepRunning = false;
            // The rest of the queue is still drained after a quit request.
            continue;
        }
        // F11 or Alt+Return toggles fullscreen, and the press is not passed on to the game.
        // Repeats are excluded, or holding the key would keep switching back and forth.
        if (e.type == SDL_KEYDOWN && !e.key.repeat &&
            (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
             (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
            setFullscreen(!fullscreen_);
            continue;
        }
        // Resyncing in the middle of the queue makes the events behind this one use the new size.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            syncScreen(input);
        events_.translate(e, input);
    }

    if (input.cursorLocked() != relative_) {
        // relative_ changes only when SDL accepts the switch, so a refused one is tried again on
        // the next call.
        if (SDL_SetRelativeMouseMode(input.cursorLocked() ? SDL_TRUE : SDL_FALSE) == 0) {
            relative_ = input.cursorLocked();
            events_.setRelativeMouse(relative_);
        }
    }
    // A locked cursor is hidden whatever cursorVisible says; cursorShown_ limits the SDL call to
    // real changes.
    const bool showCursor = input.cursorVisible() && !relative_;
    if (showCursor != cursorShown_) {
        SDL_ShowCursor(showCursor ? SDL_ENABLE : SDL_DISABLE);
        cursorShown_ = showCursor;
    }
    // Comes last so that nothing fed during this call stays held after quitting.
    if (!keepRunning) events_.releaseAll(input);
    return keepRunning;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

float Window::limitFrameRate(int fps) {
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto secondsSince = [&](Uint64 from) {
        return double(SDL_GetPerformanceCounter() - from) / frequency;
    };
    if (fps > 0) {
        // At 50 fps the target is 0.02 s. With 0.005 s used, 0.015 s is left and the delay is
        // about 14 ms; once 0.002 s or less remains, SDL_Delay(0) repeats until the time is up. An
        // fps of 0 or less skips the wait.
        const double target = 1.0 / fps;
        // Sleep most of the wait, then yield for the last millisecond or two for an even cap.
        for (double left = target - secondsSince(lastFrame_); left > 0;
             left = target - secondsSince(lastFrame_))
            SDL_Delay(left > 0.002 ? Uint32((left - 0.001) * 1000) : 0);
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    // Measured after the wait, so the result covers the whole frame including the sleep.
    const float elapsed = float(double(now - lastFrame_) / frequency);
    lastFrame_ = now;
    return elapsed;
}

// fullscreen_ follows only a successful switch, so the shortcut's toggle starts from the real
// state.
void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else Log::warning(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::setVsync(bool on) {
    // On failure vsync_ keeps its earlier value.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) return false;
    vsync_ = on;
    return true;
}

}  // namespace samerti
