// Keys press the named virtual buttons; the bindings live in the settings.

#include <map>
#include <string>

#include "UiFixture.h"
#include "engine/core/Log.h"

namespace samerti::test {
namespace {

// Settings held in a map that the tests read and edit directly, in place of stored ones.
class MemorySettings : public StringSettings {
public:
    std::optional<std::string> getString(std::string_view key) const override {
        const auto it = values.find(std::string(key));
        // A missing key gives no value, which is distinct from a key stored with empty text.
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void setString(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
    }
    std::map<std::string, std::string> values;
};

using Keys = UiFixture;

TEST_F(Keys, DefaultKeysPressTheGameButtons) {
    struct Case {
        Key key;
        const char* button;
    };
    // Buttons with two keys appear once for each key, so every default binding is tried alone.
    for (const Case& c :
         {Case{Key::Escape, "Pause"}, Case{Key::P, "Pause"}, Case{Key::E, "Interact"},
          Case{Key::C, "Crouch"}, Case{Key::LeftControl, "Crouch"}, Case{Key::Q, "Drop"},
          Case{Key::G, "Drop"}, Case{Key::Space, "Unhide"}}) {
        input.keyDown(c.key);
        step();  // the key goes down; the binding presses the button
        EXPECT_TRUE(buttons.held(c.button)) << keyName(c.key);
        // The press lands during the step, so held() is true at once while wentDown() turns true
        // only after the following step.
        EXPECT_FALSE(buttons.wentDown(c.button)) << "reported in the next frame";
        input.keyUp(c.key);
        step();
        EXPECT_TRUE(buttons.wentDown(c.button)) << keyName(c.key);
        EXPECT_FALSE(buttons.held(c.button)) << keyName(c.key);
        // One more frame lets the release pass, as the next case may use the same button: Escape
        // and P both press Pause.
        step();
    }
}

TEST_F(Keys, AButtonStaysHeldWhileAnyOfItsKeysIs) {
    input.keyDown(Key::C);
    step();
    input.keyDown(Key::LeftControl);
    step();
    input.keyUp(Key::C);
    step();
    EXPECT_TRUE(buttons.held("Crouch"));
    input.keyUp(Key::LeftControl);
    step();
    EXPECT_FALSE(buttons.held("Crouch"));
}

TEST_F(Keys, BindingsAreLoadedAndSaved) {
    KeyBindings& bindings = ui.keyBindings();
    MemorySettings settings;
    bindings.save(settings);
    // Each button is stored under "keys." and its name, with its key names joined by commas.
    EXPECT_EQ(settings.values["keys.Pause"], "Escape,P");
    EXPECT_EQ(settings.values["keys.Crouch"], "C,LeftControl");
    EXPECT_EQ(settings.values.size(), 5u);

    // The space after the comma must not become part of the key name.
    settings.values["keys.Interact"] = "F, Return";
    // Empty text unbinds the button, unlike a faulty value, which leaves the binding alone.
    settings.values["keys.Drop"] = "";
    // The capture has to exist before load() for its warning to be seen.
    LogCapture log;
    settings.values["keys.Unhide"] = "Space,Spce";
    bindings.load(settings);
    const std::span<const Key> interact = bindings.keysOf("Interact");
    EXPECT_EQ(std::vector<Key>(interact.begin(), interact.end()),
              (std::vector<Key>{Key::F, Key::Return}));
    EXPECT_TRUE(bindings.keysOf("Drop").empty());
    EXPECT_EQ(bindings.keysOf("Unhide").size(), 1u) << "a bad setting keeps what was bound";
    EXPECT_TRUE(log.contains("setting keys.Unhide: unknown key 'Spce'", LogLevel::Warning));

    input.keyDown(Key::F);
    step();
    EXPECT_TRUE(buttons.held("Interact"));
    // Q was a default key of Drop, so it shows that the old binding is really gone.
    input.keyDown(Key::Q);
    step();
    EXPECT_FALSE(buttons.held("Drop"));
}

}  // namespace
}  // namespace samerti::test
