/*
 * Controls what a source plays through voice records: one main voice for its clip and a list of
 * overlapping one-shots. Playing asks the Audio service for a voice, and stopping hands the voices
 * back through release(). One pause flag covers them all.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

// The strings are the names used from outside and need not match the C++ ones: "Play" calls
// play().
void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop)
        .method("Pause", &AudioSource::pause)
        .method("UnPause", &AudioSource::unPause);
}

void AudioSource::play() {
    if (!clip) return;
    if (!audio_) {
        // A source that is active and enabled but has no service stays silent without a warning.
        if (!isActiveAndEnabled())
            Log::warning("audio: " + object().name() +
                         ": cannot play a source that is not active and enabled");
        return;
    }
    // The old voice goes back before main_ is overwritten, since main_ holds the record of its
    // output slot.
    release(main_);
    main_ = audio_->startVoice(clip, 1);
    // The flag is shared, so playing the clip also ends a pause of the one-shots.
    paused_ = false;
}

void AudioSource::stop() {
    release(main_);
    // An empty voice has no clip, which makes time() return 0. The pause flag keeps its value.
    main_ = {};
    for (detail::AudioVoice& v : oneShots_) release(v);
    oneShots_.clear();
}

void AudioSource::pause() { paused_ = true; }

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(const Asset<AudioClip>& sound, float volumeScale) {
    if (!sound || !audio_) return;
    oneShots_.push_back(audio_->startVoice(sound, volumeScale));
}

bool AudioSource::isPlaying() const { return !paused_ && (main_.clip || !oneShots_.empty()); }

float AudioSource::audibleVolume() const {
    // Takes the loudest voice, not the sum: gains of 0.3 and 0.5 give 0.5, and no voices give 0.
    float loudest = main_.clip ? main_.gain : 0.0f;
    for (const detail::AudioVoice& v : oneShots_) loudest = std::max(loudest, v.gain);
    return loudest;
}

void AudioSource::release(detail::AudioVoice& voice) {
    // Does nothing without a service, so stop() may be called on a source that is not registered.
    if (audio_) audio_->release(voice);
}

}  // namespace samerti
