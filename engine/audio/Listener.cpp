/*
 * Joins the world's Audio service on enable, if there is one, and leaves it on disable.
 */
#include "engine/audio/Listener.h"

#include "engine/audio/Audio.h"
#include "engine/scene/World.h"

namespace samerti {

void Listener::onEnable() {
    if (Audio* audio = world().tryService<Audio>()) audio->join(*this);
}

void Listener::onDisable() {
    if (audio_) audio_->leave(*this);
}

}  // namespace samerti
