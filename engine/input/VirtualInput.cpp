/*
 * Stores axes and buttons by name and turns presses and releases into per-frame reports. press and
 * release change held at once but only mark the edge; beginFrame moves the marks into wentDown and
 * wentUp, which stay fixed until its next call. Polling an unknown name gives zero or false and
 * adds no entry.
 */
#include "engine/input/VirtualInput.h"

#include "engine/core/Log.h"

namespace samerti {

bool VirtualInput::registerAxis(std::string_view name) {
    // emplace leaves an existing entry alone, so a refused name keeps its current value.
    if (axes_.emplace(name, 0.0f).second) return true;
    Log::warning("virtual input: axis '" + std::string(name) +
                 "' is already registered; keeping the first");
    return false;
}

bool VirtualInput::removeAxis(std::string_view name) {
    auto it = axes_.find(name);
    if (it == axes_.end()) return false;
    axes_.erase(it);
    return true;
}

bool VirtualInput::hasAxis(std::string_view name) const { return axes_.contains(name); }

bool VirtualInput::setAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end()) {
        Log::warning("virtual input: no axis '" + std::string(name) + "' is registered to set");
        return false;
    }
    it->second = value;
    return true;
}

float VirtualInput::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void VirtualInput::press(std::string_view name) {
    auto it = buttons_.find(name);
    // The first press of a name creates its button.
    if (it == buttons_.end()) it = buttons_.emplace(name, Button{}).first;
    Button& button = it->second;
    if (button.held) return;
    button.held = true;
    button.pressedSinceFrame = true;
}

void VirtualInput::release(std::string_view name) {
    auto it = buttons_.find(name);
    // Releasing a name never pressed creates no entry.
    if (it == buttons_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.releasedSinceFrame = true;
}

const VirtualInput::Button* VirtualInput::findButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

bool VirtualInput::held(std::string_view name) const {
    const Button* button = findButton(name);
    return button && button->held;
}

bool VirtualInput::wentDown(std::string_view name) const {
    const Button* button = findButton(name);
    return button && button->wentDown;
}

bool VirtualInput::wentUp(std::string_view name) const {
    const Button* button = findButton(name);
    return button && button->wentUp;
}

void VirtualInput::beginFrame() {
    for (auto& [name, button] : buttons_) {
        // Copy first, then clear, or the edges would be lost. A button pressed and released
        // between two calls has both marks set, so it reports wentDown and wentUp in the same
        // frame though held is already false.
        button.wentDown = button.pressedSinceFrame;
        button.wentUp = button.releasedSinceFrame;
        button.pressedSinceFrame = button.releasedSinceFrame = false;
    }
}

}  // namespace samerti
