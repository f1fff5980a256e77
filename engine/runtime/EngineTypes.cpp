#include "engine/runtime/EngineTypes.h"

#include "engine/ads/AdService.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Register.h"
#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Register.h"
#include "engine/mic/Microphone.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Register.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Register.h"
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
    registerPhysicsTypes();
    registerAnimTypes();
    registerNavTypes();
    registerAudioTypes();
    registerUiTypes();
    registerRenderTypes();
}

void addEngineServices(World& world, const HostOptions& options, RenderSurface* surface) {
    Physics& physics = world.addService<Physics>();
    world.addService<Animation>();
    // The walkable surface is built from the static level geometry the physics world holds; its
    // surfaces are cached in the data folder, keyed by their content.
    App* app = world.tryService<App>();
    Navigation& navigation =
        world.addService<Navigation>(app ? app->dataFolder() / "navcache" : std::filesystem::path());
    navigation.setGeometrySource(
        [&physics](std::vector<Vec3>& vertices, std::vector<int>& indices, LayerMask layers) {
            physics.collectStaticGeometry(vertices, indices, layers.bits);
        });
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
