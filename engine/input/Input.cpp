/*
 * Queues the host's events and turns them, once per beginFrame, into the keys, buttons, mouse and
 * touches that the queries read. Mouse movement and scrolling add up in pending sums, while key,
 * button and touch events stay in ordered queues, where those that can't apply yet wait for a
 * later frame. Buttons advance before the key axes, because the axes are worked out from the held
 * keys.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace samerti {

namespace {

// In the order of the Key enumeration.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "A",         "B",         "C",          "D",           "E",
    "F",         "G",         "H",          "I",           "J",
    "K",         "L",         "M",          "N",           "O",
    "P",         "Q",         "R",          "S",           "T",
    "U",         "V",         "W",          "X",           "Y",
    "Z",         "0",         "1",          "2",           "3",
    "4",         "5",         "6",          "7",           "8",
    "9",         "Space",     "Return",     "Escape",      "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",   "RightAlt",  "Up",         "Down",        "Left",
    "Right",
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast is needed because std::tolower is undefined for negative values other
               // than EOF, and a plain char can be negative.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool validMouseButton(int button) { return button >= 0 && button < Input::kMouseButtonCount; }

}  // namespace

// The key must be one of the enumerators, since the table is indexed without a check.
std::string_view keyName(Key key) { return kKeyNames[std::size_t(key)]; }

std::optional<Key> keyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (equalsIgnoringCase(kKeyNames[i], name)) return Key(i);
    }
    return std::nullopt;
}

// ---- queries ----------------------------------------------------------------------------------

bool Input::getKey(Key key) const { return keys_[std::size_t(key)].held; }
bool Input::getKeyDown(Key key) const { return keys_[std::size_t(key)].down; }
bool Input::getKeyUp(Key key) const { return keys_[std::size_t(key)].up; }

bool Input::getMouseButton(int button) const {
    // The range check comes first and short-circuits, so a bad button number never indexes the
    // array.
    return validMouseButton(button) && mouseButtons_[button].held;
}
bool Input::getMouseButtonDown(int button) const {
    return validMouseButton(button) && mouseButtons_[button].down;
}
bool Input::getMouseButtonUp(int button) const {
    return validMouseButton(button) && mouseButtons_[button].up;
}

// Two keys for the same direction count once: D and Right together give 1, and adding A brings the
// result to 0.
float Input::rawDirection(Key plus, Key plusAlt, Key minus, Key minusAlt) const {
    const float up = getKey(plus) || getKey(plusAlt) ? 1.0f : 0.0f;
    const float down = getKey(minus) || getKey(minusAlt) ? 1.0f : 0.0f;
    return up - down;
}

// Returns false and leaves value as it was for an unknown name, so the callers' initial 0 stands.
// Names must match in case.
bool Input::axisByName(std::string_view name, bool raw, float& value) const {
    if (name == "Horizontal") {
        value = raw ? rawDirection(Key::D, Key::Right, Key::A, Key::Left) : horizontal_;
    } else if (name == "Vertical") {
        value = raw ? rawDirection(Key::W, Key::Up, Key::S, Key::Down) : vertical_;
    } else if (name == "Mouse X") {
        value = mouseDelta_.x * kMouseAxisScale;
    } else if (name == "Mouse Y") {
        value = mouseDelta_.y * kMouseAxisScale;
    } else {
        return false;
    }
    return true;
}

float Input::getAxis(std::string_view name) const {
    float value = 0;
    // The name is stored only when the lookup fails, and second is true only on its first
    // insertion. getAxisRaw shares the set, so a name gets one warning across both.
    if (!axisByName(name, false, value) && warnedAxes_.emplace(name).second) {
        Log::warning("input: no axis named '" + std::string(name) + "'; it reads 0");
    }
    return value;
}

float Input::getAxisRaw(std::string_view name) const {
    float value = 0;
    if (!axisByName(name, true, value) && warnedAxes_.emplace(name).second) {
        Log::warning("input: no axis named '" + std::string(name) + "'; it reads 0");
    }
    return value;
}

void Input::setScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 0);
    screenHeight_ = std::max(height, 0);
}

// ---- host feed --------------------------------------------------------------------------------

void Input::keyDown(Key key) { keyEvents_.push_back({int(key), true}); }
void Input::keyUp(Key key) { keyEvents_.push_back({int(key), false}); }

void Input::mouseMoveTo(Vec2 position) {
    // The distance is measured from the pending position, not the one shown this frame, so moves
    // add up: from x 0 to 10 and then to 4 gives 10 - 6 = 4.
    pendingMouseDelta_ += position - pendingMousePosition_;
    pendingMousePosition_ = position;
}

void Input::mouseMoveBy(Vec2 delta) {
    pendingMouseDelta_ += delta;
    pendingMousePosition_ += delta;
}

void Input::mouseButton(int button, bool down) {
    // advanceButtons indexes its array with this number unchecked, so a bad one has to be stopped
    // here.
    if (validMouseButton(button)) mouseButtonEvents_.push_back({button, down});
}

void Input::scroll(Vec2 delta) { pendingScroll_ += delta; }

// Touch events are only queued here. Whether the finger is down is judged in advanceTouches, once
// the events before this one have been handled.
void Input::touchBegin(int fingerId, Vec2 position) {
    touchEvents_.push_back({TouchEventKind::Begin, fingerId, position});
}
void Input::touchMove(int fingerId, Vec2 position) {
    touchEvents_.push_back({TouchEventKind::Move, fingerId, position});
}
// The position stays empty because an end or a cancel doesn't read it; the touch keeps its last
// one.
void Input::touchEnd(int fingerId) { touchEvents_.push_back({TouchEventKind::End, fingerId, {}}); }
void Input::touchCancel(int fingerId) {
    touchEvents_.push_back({TouchEventKind::Cancel, fingerId, {}});
}

// ---- the frame --------------------------------------------------------------------------------

void Input::beginFrame(float unscaledDt) {
    advanceButtons(keys_, keyEvents_);
    advanceButtons(mouseButtons_, mouseButtonEvents_);

    // The pending position is absolute and carries on, as later moves are measured from it. Only
    // the movement and scroll sums start again from zero.
    mousePosition_ = pendingMousePosition_;
    mouseDelta_ = pendingMouseDelta_;
    scrollDelta_ = pendingScroll_;
    pendingMouseDelta_ = {};
    pendingScroll_ = {};

    advanceTouches();
    // A negative length counts as 0, so the axes are never given a negative step.
    advanceKeyAxes(std::max(unscaledDt, 0.0f));
}

// Applies the events in order, one change per button; a button's later events wait for the next
// frame so a press and release between two frames are both seen. The waiting events are kept in
// place, in order.
template <std::size_t N>
void Input::advanceButtons(std::array<ButtonState, N>& states, std::vector<ButtonEvent>& events) {
    // Down, up, down fed for one released key: the first applies now and two wait; the next frame
    // applies the up and keeps the last down.
    std::bitset<N> changed;
    for (ButtonState& state : states) state.down = state.up = false;
    std::size_t waiting = 0;
    for (const ButtonEvent& event : events) {
        // An event that matches the held state, such as a key repeat, passes both branches and is
        // dropped without using up the button's one change.
        ButtonState& state = states[event.index];
        if (changed[event.index]) {
            // The write position never passes the read position, so no unread event is
            // overwritten.
            events[waiting++] = event;
        } else if (event.down != state.held) {
            state.held = event.down;
            (event.down ? state.down : state.up) = true;
            changed[event.index] = true;
        }
    }
    events.resize(waiting);
}

// Same rule as for buttons: a finger shows each phase change for a whole frame. A touch that
// began this frame keeps its later moves and its end for the next frame; a finger id whose touch
// ended this frame keeps a new begin for the next frame.
void Input::advanceTouches() {
    // These touches have been listed for their one frame. Removing them before the events are read
    // also frees the finger id for a begin that waited.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Carried touches start as Stationary, so below Began, Ended and Canceled mean "changed in
    // this frame"; Moved is worked out from the positions at the end.
    std::vector<Vec2>& startPositions = touchStartPositions_;
    // Runs parallel to touches_, index for index, so whatever adds a touch below must add its
    // start position too.
    startPositions.clear();
    for (Touch& t : touches_) {
        startPositions.push_back(t.position);
        t.phase = TouchPhase::Stationary;
    }

    // The pointer it returns goes stale when a new touch is pushed, so it is looked up afresh for
    // each event.
    auto find = [this](int fingerId) -> Touch* {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [fingerId](const Touch& t) { return t.fingerId == fingerId; });
        return it == touches_.end() ? nullptr : &*it;
    };
    auto hostFault = [](int fingerId, std::string_view what) {
        Log::warning("input: touch " + std::to_string(fingerId) + " " + std::string(what) +
                     "; event dropped");
    };

    std::vector<int>& waitingFingers = waitingFingers_;
    waitingFingers.clear();
    std::size_t waiting = 0;  // the waiting events are kept in place, in order
    for (std::size_t i = 0; i < touchEvents_.size(); ++i) {
        const TouchEvent event = touchEvents_[i];
        // Once one event of a finger waits, its later ones must wait too, or they would overtake
        // it.
        const bool fingerWaits = std::find(waitingFingers.begin(), waitingFingers.end(),
                                           event.fingerId) != waitingFingers.end();
        Touch* touch = find(event.fingerId);
        const bool changedThisFrame = touch && touch->phase != TouchPhase::Stationary;
        const bool endedThisFrame =
            touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled);
        bool wait = fingerWaits;
        if (!wait) {
            switch (event.kind) {
            case TouchEventKind::Begin:
                if (endedThisFrame) {
                    wait = true;
                } else if (touch) {
                    hostFault(event.fingerId, "began while already down");
                } else {
                    touches_.push_back({event.fingerId, event.position, {}, TouchPhase::Began});
                    // Starting at its own position gives a new touch a delta of zero.
                    startPositions.push_back(event.position);
                }
                break;
            case TouchEventKind::Move:
            case TouchEventKind::End:
            case TouchEventKind::Cancel:
                if (!touch || endedThisFrame) {
                    hostFault(event.fingerId, "is not down");
                } else if (changedThisFrame) {
                    wait = true;
                } else if (event.kind == TouchEventKind::Move) {
                    // The phase is left Stationary, so more moves and an end can still apply in
                    // this frame.
                    touch->position = event.position;
                } else {
                    touch->phase = event.kind == TouchEventKind::End ? TouchPhase::Ended
                                                                     : TouchPhase::Canceled;
                }
                break;
            }
        }
        if (wait) {
            touchEvents_[waiting++] = event;
            if (!fingerWaits) waitingFingers.push_back(event.fingerId);
        }
    }
    touchEvents_.resize(waiting);

    for (std::size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        // A finger that moved and was then lifted in one frame is listed as Ended with the
        // distance it moved. One that moved away and back has a zero delta and stays Stationary.
        t.deltaPosition = t.position - startPositions[i];
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2{}) {
            t.phase = TouchPhase::Moved;
        }
    }
}

void Input::advanceKeyAxes(float unscaledDt) {
    auto advance = [unscaledDt](float value, float target) {
        // The target is exactly -1, 0 or 1, so comparing with 0 is exact. Opposite keys held
        // together also give 0 and let the axis fall back.
        if (target == 0) return moveTowards(value, 0.0f, kAxisGravity * unscaledDt);
        // Opposite signs give a negative product: at 0.6 with a target of -1 it is -0.6, so the
        // value restarts from 0. In a 0.1 s frame the step passed on is then 0.3.
        if (value * target < 0) value = 0;
        return moveTowards(value, target, kAxisSensitivity * unscaledDt);
    };
    horizontal_ = advance(horizontal_, rawDirection(Key::D, Key::Right, Key::A, Key::Left));
    vertical_ = advance(vertical_, rawDirection(Key::W, Key::Up, Key::S, Key::Down));
}

}  // namespace samerti
