#pragma once
// Everything the engine brings to a World, in one place: its component types and its services.
//
//   registerEngineTypes   the component types of every engine service
//   makeHostApp           the application services a run's options ask for
//   addHostServices       every service of a run, as the host adds them (tests build their
//                         worlds with it too, so a test plays with what a player plays with)
//   addEngineServices     the engine services after input (the scene checker's worlds)
//   runHostFrame          one frame of the host's loop

#include <memory>

#include "engine/ads/AdBackend.h"  // the advert back end a test hands over
#include "engine/core/Result.h"

namespace samerti {

struct HostOptions;
class App;
class Input;
class InputScriptPlayer;
class RenderSurface;
class VirtualInput;
class World;

// Registers the component types of every engine service (idempotent).
void registerEngineTypes();

// The App of a run: data and asset folders from the options; addresses are opened only in a
// window (headless runs record them).
[[nodiscard]] std::shared_ptr<App> makeHostApp(const HostOptions& options);

// What addHostServices added that the host's loop feeds.
struct HostServices {
    App& app;
    Input& input;
    VirtualInput& virtualInput;
};

// Adds every service of a run, in frame order: the run's description (RunInfo), `app`, the
// settings in its data folder, input (headless: with the options' screen size), virtual input,
// then addEngineServices. `adBackend`, when given, replaces the advert back end the options
// choose (tests hand over the scripted one). Fails as addEngineServices does.
[[nodiscard]] Result<HostServices> addHostServices(World& world, const HostOptions& options,
                                                   std::shared_ptr<App> app, RenderSurface* surface,
                                                   std::unique_ptr<AdBackend> adBackend = nullptr);

// Adds the engine services after input, in frame order, with the back ends the options ask for
// (headless: silent audio, the microphone from --mic or none, no drawing, no adverts). `surface`
// is the window to draw into; null when headless. Fails only when the renderer cannot be built
// on the window's context (nothing can be drawn: the run should end); headless runs never fail.
[[nodiscard]] Result<void> addEngineServices(World& world, const HostOptions& options,
                                             RenderSurface* surface,
                                             std::unique_ptr<AdBackend> adBackend = nullptr);

// One frame as the host runs it: the input script's due actions (`script` may be null; its
// times count real seconds from `scriptStart`), then the world's frame of `dt` seconds.
void runHostFrame(World& world, InputScriptPlayer* script, float dt, double scriptStart = 0);

}  // namespace samerti
