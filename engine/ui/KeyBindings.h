#pragma once
// KeyBindings: the keyboard side of the named virtual buttons. In the keyboard-and-mouse scheme
// keys press the same buttons the on-screen controls press ("Pause", "Interact", "Crouch",
// "Drop", "Unhide"), so the game polls one name whatever the scheme.
//
// Defaults: Escape or P -> "Pause", E -> "Interact", C or LeftControl -> "Crouch",
// Q or G -> "Drop", Space -> "Unhide".
//
// A button is pressed in the frame one of its keys goes down and released in the frame the last
// of its held keys goes up; the virtual input manager then reports the press like an on-screen
// button's (went down during the frame after). The Ui service applies its bindings every frame.
//
// Stored settings (through StringSettings, so the host hands over its settings store):
//   "keys.<Button>"   a string: the button's key names separated by commas, as engine/input's
//                     keyName writes them: "keys.Pause" = "Escape,P", "keys.Drop" = "Q,G".
//                     An empty string leaves the button without keys.
// A setting naming an unknown key is reported with one warning naming the setting and the key,
// and that button keeps the binding it had.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/input/Input.h"

namespace samerti {

class VirtualInput;

// The little the bindings need of a settings store.
class StringSettings {
public:
    virtual ~StringSettings() = default;
    // The stored string, or nullopt when the key is absent (or holds another kind).
    [[nodiscard]] virtual std::optional<std::string> getString(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
};

class KeyBindings {
public:
    static constexpr std::string_view kSettingPrefix = "keys.";

    struct Binding {
        std::string button;
        std::vector<Key> keys;
    };

    // The defaults above.
    KeyBindings();

    // Replaces the keys of `button` (adding the button if it is new; no keys unbinds it).
    void bind(std::string_view button, std::vector<Key> keys);
    [[nodiscard]] std::span<const Key> keysOf(std::string_view button) const;
    [[nodiscard]] const std::vector<Binding>& bindings() const { return bindings_; }

    // Reads "keys.<Button>" for every bound button; absent settings keep the current keys.
    void load(const StringSettings& settings);
    // Writes "keys.<Button>" for every button.
    void save(StringSettings& settings) const;
    // The setting text of a list of keys: "Escape,P".
    [[nodiscard]] static std::string format(std::span<const Key> keys);
    // Parses a setting text; an unknown key name is a failure naming it ("unknown key 'Spce'").
    [[nodiscard]] static Result<std::vector<Key>> parse(std::string_view text);

    // Once per frame, after input's beginFrame: presses and releases the buttons.
    void apply(const Input& input, VirtualInput& buttons) const;

private:
    [[nodiscard]] Binding* find(std::string_view button);
    [[nodiscard]] const Binding* find(std::string_view button) const;

    std::vector<Binding> bindings_;
};

}  // namespace samerti
