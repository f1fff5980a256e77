/*
 * Keeps a list of button names with their keys, converts those keys to and from comma-separated
 * text, and turns key states into presses and releases of virtual buttons. load() and save() walk
 * the same list through parse() and format(), so a button added with bind() must be in the list
 * before load() for its setting to be read.
 */
#include "engine/ui/KeyBindings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"

namespace samerti {

KeyBindings::KeyBindings() {
    bindings_ = {
        {"Pause", {Key::Escape, Key::P}},
        {"Interact", {Key::E}},
        {"Crouch", {Key::C, Key::LeftControl}},
        {"Drop", {Key::Q, Key::G}},
        {"Unhide", {Key::Space}},
    };
}

KeyBindings::Binding* KeyBindings::find(std::string_view button) {
    // The pointer returned is into bindings_, so it must not be kept across a bind() that adds a
    // button.
    for (Binding& b : bindings_)
        if (b.button == button) return &b;
    return nullptr;
}

const KeyBindings::Binding* KeyBindings::find(std::string_view button) const {
    for (const Binding& b : bindings_)
        if (b.button == button) return &b;
    return nullptr;
}

void KeyBindings::bind(std::string_view button, std::vector<Key> keys) {
    if (Binding* b = find(button)) b->keys = std::move(keys);
    else bindings_.push_back({std::string(button), std::move(keys)});
}

std::span<const Key> KeyBindings::keysOf(std::string_view button) const {
    const Binding* b = find(button);
    // The span views the stored keys without copying, so rebinding the button invalidates it. An
    // unknown button and one without keys both give an empty span.
    return b ? std::span<const Key>(b->keys) : std::span<const Key>();
}

std::string KeyBindings::format(std::span<const Key> keys) {
    std::string text;
    for (Key k : keys) {
        if (!text.empty()) text += ',';
        text += keyName(k);
    }
    return text;
}

Result<std::vector<Key>> KeyBindings::parse(std::string_view text) {
    std::vector<Key> keys;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        // Without a comma the rest becomes empty and the loop ends after this name; a comma at the
        // very end adds no further name. Spaces around names are dropped and repeats skipped, so
        // "P, Escape,P" gives P and Escape.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        const auto key = keyFromName(name);
        if (!key) return fail("unknown key '" + std::string(name) + "'");
        if (std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
    }
    return keys;
}

void KeyBindings::load(const StringSettings& settings) {
    for (Binding& b : bindings_) {
        const std::string setting = std::string(kSettingPrefix) + b.button;
        const auto text = settings.getString(setting);
        if (!text) continue;
        // The whole text is parsed before anything is assigned, so one bad name leaves the old
        // keys intact. An empty string parses to an empty list and does replace them.
        if (Result<std::vector<Key>> keys = parse(*text)) b.keys = std::move(*keys);
        else
            Log::warning("setting " + setting + ": " + keys.error() + "; keeping " +
                         (b.keys.empty() ? std::string("no keys") : format(b.keys)));
    }
}

void KeyBindings::save(StringSettings& settings) const {
    for (const Binding& b : bindings_)
        settings.setString(std::string(kSettingPrefix) + b.button, format(b.keys));
}

void KeyBindings::apply(const Input& input, VirtualInput& buttons) const {
    for (const Binding& b : bindings_) {
        bool wentDown = false, held = false, wentUp = false;
        for (Key k : b.keys) {
            wentDown |= input.getKeyDown(k);
            held |= input.getKey(k);
            wentUp |= input.getKeyUp(k);
        }
        // If Escape and P share a button and P goes up while Escape is still down, held stays true
        // and the button is not released.
        if (wentDown) buttons.press(b.button);
        else if (wentUp && !held) buttons.release(b.button);
    }
}

}  // namespace samerti
