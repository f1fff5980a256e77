#pragma once
// Timed input for the headless host (--input SCRIPT): virtual buttons and axes, keys, mouse and
// touches, one action per line at a time in seconds of real time. The format is described in
// engine/input/InputScript.md.
//
//   InputScript         parse (text) or load (file): every action, or one error and nothing
//   InputScriptPlayer   applies the actions that are due, once per frame before beginFrame
//
//   # walk forward for two seconds, then interact
//   0.5  axis Vertical 1
//   2.5  axis Vertical 0
//   3    tap Interact

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "engine/math/Vec.h"

namespace samerti {

class VirtualInput;

class InputScript {
public:
    // -- actions, one per script line; a tap presses now and releases one frame later
    struct PressButton {
        std::string name;
    };  // press NAME
    struct ReleaseButton {
        std::string name;
    };  // release NAME
    struct TapButton {
        std::string name;
    };  // tap NAME
    struct SetAxis {
        std::string name;
        float value;
    };  // axis NAME VALUE
    struct KeyChange {
        Key key;
        bool down;
    };  // key down|up KEY
    struct MouseMoveBy {
        Vec2 delta;
    };  // mouse move DX DY
    struct MouseMoveTo {
        Vec2 position;
    };  // mouse to X Y
    struct MouseButtonChange {
        int button;
        bool down;
    };  // mouse down|up BUTTON
    struct TouchBegin {
        int fingerId;
        Vec2 position;
    };  // touch begin ID X Y
    struct TouchMove {
        int fingerId;
        Vec2 position;
    };  // touch move ID X Y
    struct TouchEnd {
        int fingerId;
    };  // touch end ID
    using Action =
        std::variant<PressButton, ReleaseButton, TapButton, SetAxis, KeyChange, MouseMoveBy,
                     MouseMoveTo, MouseButtonChange, TouchBegin, TouchMove, TouchEnd>;

    struct TimedAction {
        double time;  // seconds of real time since the start, >= 0
        int line;     // 1-based line in the script text
        Action action;
    };

    // Parses a whole script; `fileName` only names it in the message. The first fault found is
    // the failure ("input.txt:7: unknown key 'Spce'") and nothing of the script is kept.
    [[nodiscard]] static Result<InputScript> parse(std::string_view text,
                                                   std::string_view fileName);
    // Reads and parses a file; an unreadable file is a failure naming it.
    [[nodiscard]] static Result<InputScript> load(const std::filesystem::path& path);

    // In file order, which is also time order.
    [[nodiscard]] const std::vector<TimedAction>& actions() const { return actions_; }

private:
    std::vector<TimedAction> actions_;
};

class InputScriptPlayer {
public:
    // An action is due once the clock is within this many seconds of its time: the headless
    // clock sums float frame lengths, and five frames of 0.02 s must reach an action at 0.1.
    static constexpr double kTimeTolerance = 1e-4;

    explicit InputScriptPlayer(InputScript script);

    // Once per frame, before Input::beginFrame and VirtualInput::beginFrame, with the frame's
    // real time since the start (seconds): releases the buttons tapped in the previous call,
    // then applies every action that is due, in file order. `axis` registers its axis if no
    // one has.
    void apply(double unscaledTime, Input& input, VirtualInput& virtualInput);

    // True once every action has been applied and no tap is waiting for its release.
    [[nodiscard]] bool finished() const;

    // The touch scheme without a window: the held left mouse button is also finger 0 (its
    // moves move the finger), as a window makes it, so scripted clicks reach the on-screen
    // joystick, look area and buttons. Not while the cursor is locked. Scripts then keep their
    // own fingers to ids from 1 up.
    void setMouseAsTouch(bool on) { mouseAsTouch_ = on; }

private:
    void mouseMoved(Input& input);

    bool mouseAsTouch_ = false;
    bool mouseFingerDown_ = false;
    Vec2 mousePosition_;  // where the script has put the mouse (the Input's starts at 0, 0)
    InputScript script_;
    std::size_t next_ = 0;
    std::vector<std::string> tapped_;  // released by the next apply
};

}  // namespace samerti
