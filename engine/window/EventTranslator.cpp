/*
 * Turns SDL events into calls on Input, converting window positions to bottom-left drawable pixels
 * on the way. The translator remembers the keys, buttons and fingers it has reported as down,
 * which lets releaseAll lift them when the focus goes. Scale and window height come from
 * setScreen, so it has to be called again after a resize, before later positions are translated.
 * Mouse and touch share the finger calls, with id 0 reserved for the mouse.
 */
#include "engine/window/EventTranslator.h"

#include <SDL_scancode.h>
#include <SDL_touch.h>

namespace samerti {

std::optional<Key> keyFromScancode(int scancode) {
    // The offset arithmetic needs Key to list A to Z, and Digit1 to Digit9, consecutively and in
    // this order; C is A plus 2 on both sides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Key(int(Key::A) + (scancode - SDL_SCANCODE_A));
    // SDL numbers the digit row 1..9 then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Key(int(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    default: return std::nullopt;
    }
}

void EventTranslator::setScreen(int windowWidth, int windowHeight, int drawableWidth,
                                int drawableHeight) {
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    // A window size of zero falls back to scale 1 instead of dividing by zero.
    scaleX_ = windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1;
    scaleY_ = windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1;
}

void EventTranslator::setMouseAsTouch(bool on) { mouseAsTouch_ = on; }

// SDL's y grows downwards, so it is flipped before scaling. In a window 600 high at scale 2, y 599
// (the bottom row) gives 0 and y 0 gives 1198.
Vec2 EventTranslator::toScreen(float x, float y) const {
    return {x * scaleX_, (float(windowHeight_) - 1 - y) * scaleY_};
}

void EventTranslator::translate(const SDL_Event& e, Input& input) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) return;
        const std::optional<Key> key = keyFromScancode(e.key.keysym.scancode);
        if (!key) return;
        if (e.type == SDL_KEYDOWN) {
            heldKeys_.insert(*key);
            input.keyDown(*key);
        } else {
            heldKeys_.erase(*key);
            input.keyUp(*key);
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        if (relative_) {
            // Only the sign of y is flipped here: a movement has no origin, so toScreen would add
            // a wrong offset.
            input.mouseMoveBy({float(e.motion.xrel) * scaleX_, -float(e.motion.yrel) * scaleY_});
            return;
        }
        const Vec2 at = toScreen(float(e.motion.x), float(e.motion.y));
        input.mouseMoveTo(at);
        if (mouseFingerDown_) input.touchMove(0, at);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                           : e.button.button == SDL_BUTTON_RIGHT  ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                  : -1;
        // Buttons other than left, right and middle are dropped.
        if (button < 0) return;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const Vec2 at = toScreen(float(e.button.x), float(e.button.y));
        // The position goes in before the button, so a press or release is reported where it
        // happened. While relative, the position is left out.
        if (!relative_) input.mouseMoveTo(at);
        if (down) heldButtons_.insert(button);
        else heldButtons_.erase(button);
        input.mouseButton(button, down);
        // A finger begun before the cursor was locked still ends with its button.
        if (button == 0 && down && mouseAsTouch_ && !relative_ && !mouseFingerDown_) {
            // Starting needs the touch scheme, but ending checks only mouseFingerDown_, so
            // switching the scheme off during a press still lets the finger end.
            mouseFingerDown_ = true;
            input.touchBegin(0, at);
        } else if (button == 0 && !down && mouseFingerDown_) {
            mouseFingerDown_ = false;
            // Moves the finger to the release point first, since touchEnd is given no position.
            if (!relative_) input.touchMove(0, at);
            input.touchEnd(0);
        }
        return;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        input.scroll({e.wheel.preciseX, e.wheel.preciseY});
        return;
    case SDL_FINGERDOWN: {
        // A second down for a finger already held is ignored; otherwise it would take a new id and
        // the old one would never be lifted.
        if (fingers_.contains(e.tfinger.fingerId)) return;
        // The lowest engine id no finger holds; 0 stays the mouse's.
        std::set<int> used;
        // With ids 1 and 3 held, the next finger gets 2, so ids stay small and are reused after a
        // lift.
        for (const auto& [sdlId, engineId] : fingers_) used.insert(engineId);
        int id = 1;
        while (used.contains(id)) ++id;
        fingers_[e.tfinger.fingerId] = id;
        // SDL gives finger positions as fractions of the window; multiplying by the window size
        // yields the units toScreen expects.
        input.touchBegin(
            id, toScreen(e.tfinger.x * float(windowWidth_), e.tfinger.y * float(windowHeight_)));
        return;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const auto it = fingers_.find(e.tfinger.fingerId);
        // Reached for a finger that releaseAll has already cancelled: its late motion or lift is
        // ignored.
        if (it == fingers_.end()) return;
        const Vec2 at =
            toScreen(e.tfinger.x * float(windowWidth_), e.tfinger.y * float(windowHeight_));
        input.touchMove(it->second, at);
        if (e.type == SDL_FINGERUP) {
            input.touchEnd(it->second);
            fingers_.erase(it);
        }
        return;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(input);
        return;
    default: return;
    }
}

// Fingers are cancelled, not ended, so Input can tell an interruption from a real lift. Emptying
// the sets makes a second call feed nothing, and clearing mouseFingerDown_ stops a later button
// release from ending finger 0 again.
void EventTranslator::releaseAll(Input& input) {
    for (Key key : heldKeys_) input.keyUp(key);
    heldKeys_.clear();
    for (int button : heldButtons_) input.mouseButton(button, false);
    heldButtons_.clear();
    if (mouseFingerDown_) input.touchCancel(0);
    mouseFingerDown_ = false;
    for (const auto& [sdlId, id] : fingers_) input.touchCancel(id);
    fingers_.clear();
}

}  // namespace samerti
