#include "engine/runtime/EngineTypes.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Register.h"
#include "engine/mic/Microphone.h"
#include "engine/runtime/Host.h"
#include "engine/scene/World.h"

namespace samerti {

void registerEngineTypes() { registerAudioTypes(); }

void addEngineServices(World& world, const HostOptions& options) {
    world.addService<Audio>(options.headless ? "silent" : "openal");
    // The microphone hears a file when given one; headless runs have none otherwise.
    const char* mic = !options.micFile.empty() ? "file" : options.headless ? "none" : "openal";
    world.addService<Microphone>(mic, options.micFile);
}

}  // namespace samerti
