#pragma once
// Keys, mouse and touches as the game reads them during a frame.
//
//   keys             Key, keyFromName, keyName, getKey / getKeyDown / getKeyUp
//   mouse            mousePosition, mouseDelta, getMouseButton(Down/Up), scrollDelta
//   touches          Touch, TouchPhase, touches, touchCount, touch
//   axes             getAxis, getAxisRaw ("Horizontal", "Vertical", "Mouse X", "Mouse Y")
//   screen, cursor   screen size in pixels (set by the host), cursor visible and locked flags
//   host feed        keyDown ... touchCancel, then beginFrame once per frame
//
// The host feeds events between frames; beginFrame (frame order step 1) turns everything fed
// since the previous beginFrame into this frame's state, which then stays fixed for the whole
// frame, physics steps included. Events fed during a frame wait for the next beginFrame.
//
// Nothing is lost between two frames: each key, mouse button and touch changes state at most
// once per frame, and a later change waits for the next frame. A key pressed and released
// between two frames is down (and held) in one frame and up in the next; a touch that began and
// ended between two frames is listed as Began in one frame and Ended in the next.
//
// Positions are pixels with the origin at the bottom-left corner of the screen, x to the right
// and y up; mouse and touches share this frame.

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Service.h"
#include "engine/math/Vec.h"

namespace samerti {

// ---- keys -------------------------------------------------------------------------------------

enum class Key {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Up,
    Down,
    Left,
    Right,
};
inline constexpr int kKeyCount = int(Key::Right) + 1;

// The name used in settings and input scripts: "W", "Space", "LeftShift", "Return", "Up", and
// "0" to "9" for the digit keys.
[[nodiscard]] std::string_view keyName(Key key);
// The key with that name, letters matched in either case ("space" is Space); empty if none.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

// ---- touches ----------------------------------------------------------------------------------

enum class TouchPhase {
    Began,       // the finger touched down this frame; deltaPosition is zero
    Moved,       // it moved since the last frame
    Stationary,  // it is down and did not move
    Ended,       // it was lifted; listed this frame only
    Canceled,    // the system took it away (a call, a gesture); listed this frame only
};

struct Touch {
    int fingerId = 0;    // stable while the finger is down; may be reused after it ends
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;  // pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// ---- input ------------------------------------------------------------------------------------

class Input : public Service {
public:
    // Smoothing of the key axes "Horizontal" and "Vertical", in axis units per second of real
    // time: toward a held direction at kAxisSensitivity, back to 0 at kAxisGravity once released.
    // Pressing the opposite direction snaps to 0 first, so turning round is not sluggish.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    // "Mouse X" and "Mouse Y" are this frame's mouse delta in pixels times this factor.
    static constexpr float kMouseAxisScale = 0.1f;
    static constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

    // -- keys (this frame)
    [[nodiscard]] bool getKey(Key key) const;      // held
    [[nodiscard]] bool getKeyDown(Key key) const;  // went down this frame
    [[nodiscard]] bool getKeyUp(Key key) const;    // went up this frame

    // -- mouse (this frame)
    [[nodiscard]] Vec2 mousePosition() const { return mousePosition_; }  // pixels, bottom-left
    [[nodiscard]] Vec2 mouseDelta() const { return mouseDelta_; }        // pixels since last frame
    // button: 0 left, 1 right, 2 middle; any other number reads false.
    [[nodiscard]] bool getMouseButton(int button) const;
    [[nodiscard]] bool getMouseButtonDown(int button) const;
    [[nodiscard]] bool getMouseButtonUp(int button) const;
    // Wheel movement since the last frame: y > 0 away from the user, x > 0 to the right.
    [[nodiscard]] Vec2 scrollDelta() const { return scrollDelta_; }

    // -- touches (this frame), in the order the fingers touched down. Valid until beginFrame.
    [[nodiscard]] std::span<const Touch> touches() const { return touches_; }
    [[nodiscard]] int touchCount() const { return int(touches_.size()); }
    [[nodiscard]] const Touch& touch(int index) const { return touches_.at(index); }  // < count

    // -- axes, in [-1, 1] for the key axes.
    //   "Horizontal"  D or Right is +1, A or Left is -1 (both held cancel out)
    //   "Vertical"    W or Up is +1, S or Down is -1
    //   "Mouse X/Y"   mouseDelta() * kMouseAxisScale; y > 0 when the mouse moves up
    // getAxis smooths the key axes toward the held direction (see kAxisSensitivity); getAxisRaw
    // gives the held direction itself, -1, 0 or 1. The mouse axes are the same in both. An
    // unknown name reads 0 and logs one warning naming it.
    [[nodiscard]] float getAxis(std::string_view name) const;
    [[nodiscard]] float getAxisRaw(std::string_view name) const;

    // -- screen and cursor
    // The screen (or window) size in pixels; 0 by 0 until the host sets it.
    [[nodiscard]] int screenWidth() const { return screenWidth_; }
    [[nodiscard]] int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);  // pixels, >= 0
    // The game sets these; the windowed host shows or hides and captures the cursor to match.
    // A locked cursor stays put and only its movement (mouseDelta) counts.
    [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }
    [[nodiscard]] bool cursorLocked() const { return cursorLocked_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }

    // -- host feed: events since the last frame, applied in order by the next beginFrame.
    // A key or button pressed while already held (key repeat) is ignored, as is a release of
    // one that is not held.
    void keyDown(Key key);
    void keyUp(Key key);
    void mouseMoveTo(Vec2 position);  // pixels, bottom-left; the delta is the distance moved
    void mouseMoveBy(Vec2 delta);     // pixels; moves the position by as much
    void mouseButton(int button, bool down);  // 0 left, 1 right, 2 middle; others are ignored
    void scroll(Vec2 delta);
    // Fingers are told apart by id. Moving, ending or cancelling a finger that is not down,
    // or beginning one that is, is a host fault: it is logged and dropped.
    void touchBegin(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchEnd(int fingerId);
    void touchCancel(int fingerId);

    // Once at the start of each frame: turns the events fed since the last call into this
    // frame's state and advances the key axes by unscaledDt (seconds of real time, >= 0).
    void beginFrame(float unscaledDt) override;

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct ButtonEvent {
        int index;
        bool down;
    };
    enum class TouchEventKind { Begin, Move, End, Cancel };
    struct TouchEvent {
        TouchEventKind kind;
        int fingerId;
        Vec2 position;
    };

    template <std::size_t N>
    static void advanceButtons(std::array<ButtonState, N>& states,
                               std::vector<ButtonEvent>& events);
    void advanceTouches();
    void advanceKeyAxes(float unscaledDt);
    [[nodiscard]] float rawDirection(Key plus, Key plusAlt, Key minus, Key minusAlt) const;
    [[nodiscard]] bool axisByName(std::string_view name, bool raw, float& value) const;

    std::array<ButtonState, kKeyCount> keys_{};
    std::vector<ButtonEvent> keyEvents_;
    std::array<ButtonState, kMouseButtonCount> mouseButtons_{};
    std::vector<ButtonEvent> mouseButtonEvents_;

    Vec2 mousePosition_;
    Vec2 mouseDelta_;
    Vec2 scrollDelta_;
    Vec2 pendingMousePosition_;
    Vec2 pendingMouseDelta_;
    Vec2 pendingScroll_;

    std::vector<Touch> touches_;
    std::vector<TouchEvent> touchEvents_;
    // Scratch of advanceTouches, kept to spare an allocation per frame.
    std::vector<Vec2> touchStartPositions_;
    std::vector<int> waitingFingers_;

    float horizontal_ = 0;
    float vertical_ = 0;

    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool cursorVisible_ = true;
    bool cursorLocked_ = false;

    // Axis names already warned about, so a typo polled every frame is said once.
    mutable std::set<std::string, std::less<>> warnedAxes_;
};

}  // namespace samerti
