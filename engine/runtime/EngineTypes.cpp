#include "engine/runtime/EngineTypes.h"

#include "engine/ads/AdService.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Register.h"
#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Register.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/VirtualInput.h"
#include "engine/mic/Microphone.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Register.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Host.h"
#include "engine/scene/World.h"
#include "engine/tasks/TaskPool.h"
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

std::shared_ptr<App> makeHostApp(const HostOptions& options) {
    AppConfig appConfig;
    if (!options.dataDir.empty()) appConfig.dataFolder = options.dataDir;
    if (!options.assetDir.empty()) appConfig.assetFolder = options.assetDir;
    appConfig.launchAddresses = !options.headless;
    return std::make_shared<App>(appConfig);
}

Result<HostServices> addHostServices(World& world, const HostOptions& options,
                                     std::shared_ptr<App> app, RenderSurface* surface,
                                     std::unique_ptr<AdBackend> adBackend) {
    world.addService<RunInfo>(RunInfo{options.headless, options.controls, options.developer});
    App& appService = world.adoptService(std::move(app));
    world.addService<Settings>(appService.dataFolder() / "settings.json");
    Input& input = world.addService<Input>();
    // A window reports its own size each frame; a headless run has the screen it was given.
    if (!surface) input.setScreenSize(options.screenWidth, options.screenHeight);
    VirtualInput& virtualInput = world.addService<VirtualInput>();
    if (Result<void> engine = addEngineServices(world, options, surface, std::move(adBackend));
        !engine)
        return engine.failure();
    return HostServices{appService, input, virtualInput};
}

Result<void> addEngineServices(World& world, const HostOptions& options, RenderSurface* surface,
                               std::unique_ptr<AdBackend> adBackend) {
    Physics& physics = world.addService<Physics>();
    world.addService<Animation>();
    // The walkable surface is built from the static level geometry the physics world holds; its
    // surfaces are cached in the data folder, keyed by their content.
    App* app = world.tryService<App>();
    Navigation& navigation = world.addService<Navigation>(app ? app->dataFolder() / "navcache"
                                                              : std::filesystem::path());
    navigation.setGeometrySource(
        [&physics](std::vector<Vec3>& vertices, std::vector<int>& indices, LayerMask layers) {
            physics.collectStaticGeometry(vertices, indices, layers.bits);
        });
    world.addService<Audio>(options.headless ? "silent" : "openal");
    // The microphone hears a file when given one; headless runs have none otherwise.
    const char* mic = !options.micFile.empty() ? "file" : options.headless ? "none" : "openal";
    world.addService<Microphone>(mic, options.micFile);
    // Worker threads (the recogniser's loop). Headless runs meet them at each frame's end, so the
    // same arguments give the same log.
    world.addService<TaskPool>(TaskPoolConfig{.threads = 2, .meetAtFrameEnd = options.headless});

    Ui& ui = world.addService<Ui>();
    if (Settings* settings = world.tryService<Settings>())
        ui.keyBindings().load(SettingsStrings(*settings));
    // In the touch scheme the window turns the held left button into finger 0 already.
    ui.setMouseIsPointer(options.controls != ControlScheme::Touch);

    // Headless runs have no one to close a card: adverts are off unless --ads or a setting says
    // otherwise (bots play with the scripted adverts, every one of which completes).
    AdServiceConfig ads;
    ads.backend = !options.ads.empty() ? options.ads : options.headless ? "none" : "local";
    if (adBackend) world.addService<AdService>(std::move(adBackend), ads);
    else world.addService<AdService>(ads);

    if (surface)
        if (Result<Renderer*> renderer = Renderer::addTo(world, *surface); !renderer)
            return renderer.failure();
    return ok();
}

void runHostFrame(World& world, InputScriptPlayer* script, float dt, double scriptStart) {
    if (script)
        script->apply(world.time().unscaledTime() + dt - scriptStart, world.service<Input>(),
                      world.service<VirtualInput>());
    world.runFrame(dt);
}

}  // namespace samerti
