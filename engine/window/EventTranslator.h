#pragma once
// EventTranslator: turns SDL events into the engine's input feed (engine/input's Input), the
// part of the window that decides what a key, a mouse and a finger mean to the game.
//
//   keys      keyFromScancode: the engine Key of an SDL scancode (by position, so WASD stays
//             WASD on any layout); key repeats are dropped
//   mouse     positions in drawable pixels with the origin at the bottom-left; while relative
//             (the cursor is locked: keyboard-and-mouse look) only movement counts
//   touches   real fingers get ids from 1 up; SDL's mouse events made from touches are dropped
//   mouse as touch   in the touch scheme the held left button is also finger 0, so the
//             on-screen joystick, the look area and the buttons work with a mouse
//   focus     losing focus lifts every held key, button and finger, so nothing sticks
//
// Window sizes come from the window (setScreen); until then positions are unscaled.

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <SDL_events.h>

#include "engine/input/Input.h"
#include "engine/math/Vec.h"

namespace samerti {

// The engine key at this SDL scancode (an SDL_Scancode value), or nullopt for keys the game does
// not know.
[[nodiscard]] std::optional<Key> keyFromScancode(int scancode);

class EventTranslator {
public:
    // Window size in screen units and drawable size in pixels (both > 0).
    void setScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Touch scheme: the held left button is finger 0 as well as the left mouse button.
    void setMouseAsTouch(bool on);
    [[nodiscard]] bool mouseAsTouch() const { return mouseAsTouch_; }
    // Locked cursor: mouse motion is fed as movement only (relative mouse look).
    void setRelativeMouse(bool on) { relative_ = on; }

    // Feeds one event into `input`; events that are not input are ignored.
    void translate(const SDL_Event& event, Input& input);
    // Lifts everything held (focus lost, window closing).
    void releaseAll(Input& input);

    // A window point (screen units, origin top-left) in drawable pixels, origin bottom-left.
    [[nodiscard]] Vec2 toScreen(float x, float y) const;

private:
    int windowWidth_ = 0, windowHeight_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    bool mouseAsTouch_ = false;
    bool relative_ = false;
    bool mouseFingerDown_ = false;
    std::set<Key> heldKeys_;
    std::set<int> heldButtons_;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> engine finger id (from 1)
};

}  // namespace samerti
