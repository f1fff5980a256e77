#include "engine/runtime/EngineTypes.h"

#include "engine/ads/AdService.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Register.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Register.h"
#include "engine/mic/Microphone.h"
#include "engine/render/Register.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Host.h"
#include "engine/scene/World.h"
#include "engine/ui/Register.h"
#include "engine/ui/Ui.h"

namespace samerti {

namespace {

// The key bindings read and write their "keys.<Button>" entries in the settings store.
class SettingsStrings : public StringSettings {
public:
    explicit SettingsStrings(Settings& settings) : settings_(settings) {}
    std::optional<std::string> getString(std::string_view key) const override {
        if (settings_.kindOf(key) != SettingKind::String) return std::nullopt;
        return settings_.getString(key);
    }
    void setString(std::string_view key, std::string_view value) override {
        settings_.setString(key, value);
    }

private:
    Settings& settings_;
};

}  // namespace

void registerEngineTypes() {
    registerAnimTypes();
    registerAudioTypes();
    registerUiTypes();
    registerRenderTypes();
}

void addEngineServices(World& world, const HostOptions& options, RenderSurface* surface) {
    world.addService<Animation>();
    world.addService<Audio>(options.headless ? "silent" : "openal");
    // The microphone hears a file when given one; headless runs have none otherwise.
    const char* mic = !options.micFile.empty() ? "file" : options.headless ? "none" : "openal";
    world.addService<Microphone>(mic, options.micFile);

    Ui& ui = world.addService<Ui>();
    if (Settings* settings = world.tryService<Settings>()) ui.keyBindings().load(SettingsStrings(*settings));
    // In the touch scheme the window turns the held left button into finger 0 already.
    ui.setMouseIsPointer(options.controls != ControlScheme::Touch);

    // Headless runs have no one to close a card: adverts are off unless a setting says otherwise.
    AdServiceConfig ads;
    ads.backend = options.headless ? "none" : "local";
    world.addService<AdService>(ads);

    if (surface) world.addService<Renderer>(*surface);
}

}  // namespace samerti
