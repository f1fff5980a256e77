/*
 * Adds the two sound components to Types, each under its class name.
 */
#include "engine/audio/Register.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/scene/Reflect.h"

namespace samerti {

void registerAudioTypes() {
    Types::add<AudioSource>("AudioSource");
    Types::add<Listener>("Listener");
}

}  // namespace samerti
