#pragma once
// Named virtual axes and named virtual buttons: the layer between on-screen controls (the game
// joystick, the game buttons), key bindings and input scripts on one side, and the game code that
// polls "Horizontal" or "Interact" on the other.
//
//   axes      registerAxis, removeAxis, hasAxis, setAxis, axis
//   buttons   press, release, held, wentDown, wentUp
//   frame     beginFrame
//
// Axes exist between registerAxis and removeAxis; a name is registered once at a time. Buttons
// need no registration: any name may be pressed and polled.
//
// The went-down latch follows the frame order. beginFrame runs in frame step 1; a press made
// after it, during frame k's updates (a script, a key binding, an on-screen button), reports
// wentDown during all of frame k+1, every physics step of that frame included, and never again.
// A press made before frame k's beginFrame (the headless host plays its input script there) is
// part of frame k's input and reports in frame k. Whatever happens to the button in between
// (released, pressed again) it reports one went-down; wentUp follows the same rule.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Service.h"

namespace samerti {

class VirtualInput : public Service {
public:
    // -- axes
    // Adds the axis with value 0. A name that is already registered is refused: returns false,
    // keeps the first axis and its value, and logs a warning naming it.
    bool registerAxis(std::string_view name);
    // Removes the axis; returns false if there was none of that name.
    bool removeAxis(std::string_view name);
    [[nodiscard]] bool hasAxis(std::string_view name) const;
    // Sets a registered axis (the game joystick writes [-1, 1]; the value is kept as given).
    // Returns false and logs a warning naming it if no such axis is registered.
    bool setAxis(std::string_view name, float value);
    // The axis value; 0 for a name that is not registered.
    [[nodiscard]] float axis(std::string_view name) const;

    // -- buttons
    // Pressing a held button or releasing a button that is not held changes nothing, so holding
    // an on-screen button reports going down once.
    void press(std::string_view name);
    void release(std::string_view name);
    [[nodiscard]] bool held(std::string_view name) const;      // between press and release
    [[nodiscard]] bool wentDown(std::string_view name) const;  // this frame; see the header note
    [[nodiscard]] bool wentUp(std::string_view name) const;

    // Once per frame, in step 1: presses and releases since the last call now report for this
    // frame, and those of the last frame stop reporting.
    void beginFrame();
    void beginFrame(float) override { beginFrame(); }

private:
    struct Button {
        bool held = false;
        bool pressedSinceFrame = false;  // reported by the next beginFrame
        bool releasedSinceFrame = false;
        bool wentDown = false;  // this frame
        bool wentUp = false;
    };

    [[nodiscard]] const Button* findButton(std::string_view name) const;

    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, Button, std::less<>> buttons_;
};

}  // namespace samerti
