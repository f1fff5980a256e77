/*
 * Keeps the playing position of each sound on real time and passes position, gain and pitch to an
 * optional output. Sources and listeners enter and leave through join() and leave(), while sounds
 * at a point are held here. Each advance() settles where the ears are, then takes the sources
 * through stepSource() and the point sounds straight to step(), which moves a voice and decides
 * whether it has ended. That decision rests on the voice's own cursor, not on the output, so a
 * null output_ changes nothing but what is heard. A voice holding an output slot has to pass
 * through release() before it is dropped.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Listener.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace samerti {

namespace {

// Inverse-distance fall-off, clamped: full gain within minDistance, minDistance / d beyond it,
// no quieter past maxDistance.
float distanceGain(float d, float minDistance, float maxDistance) {
    // The floor keeps the division away from zero, and the inner max keeps the clamp's bounds in
    // order when maxDistance is below minDistance. With distances 1 and 500, d = 4 gives 0.25 and
    // d = 1000 gives 1/500 = 0.002.
    const float nearest = std::max(minDistance, 1e-3f);
    return nearest / std::clamp(d, nearest, std::max(maxDistance, nearest));
}

constexpr float kPointMinDistance = 1;
constexpr float kPointMaxDistance = 500;

}  // namespace

Audio::Audio(World& world, std::string_view backend, std::string_view device) : world_(world) {
    world.assets().setLoader<AudioClip>(decodeAudioFile);
    if (backend == "openal") {
        Result<std::unique_ptr<AudioOutput>> output = openOpenAlOutput(device);
        if (output) output_ = std::move(*output);
        else Log::warning("audio: no sound device (" + output.error() + "), playing silently");
    } else if (backend != "silent") {
        Log::error("audio: unknown back end '" + std::string(backend) +
                   "' (expected openal or silent), playing silently");
    }
    world.meet<AudioSource>(*this);
    world.meet<Listener>(*this);
}

Audio::~Audio() {
    world_.unmeet<AudioSource>(*this);
    world_.unmeet<Listener>(*this);
    // Sources are stopped while audio_ still points here, and only then detached, so none is left
    // pointing at a destroyed service.
    for (AudioSource* source : sources_) {
        source->stop();
        source->audio_ = nullptr;
    }
    for (PointSound& p : pointSounds_) release(p.voice);
    for (Listener* listener : listeners_) listener->audio_ = nullptr;
}

std::string_view Audio::backend() const { return output_ ? "openal" : "silent"; }

void Audio::setVolume(float volume) { volume_ = clamp01(volume); }

void Audio::setPaused(bool paused) { paused_ = paused; }

void Audio::playClipAtPoint(const Asset<AudioClip>& clip, Vec3 position, float volume) {
    if (!clip) return;
    // The volume goes into PointSound, where advance() multiplies it in; the voice's own scale
    // stays 1.
    pointSounds_.push_back({startVoice(clip, 1), position, clamp01(volume)});
}

int Audio::soundCount() const {
    size_t n = pointSounds_.size();
    for (const AudioSource* s : sources_) n += (s->main_.clip ? 1 : 0) + s->oneShots_.size();
    return int(n);
}

void Audio::advance(float) {
    // Real time: sounds go on under a time scale of 0, as they do from a sound card.
    const double seconds = world_.time().unscaledDeltaTime();
    // Without a listener the ears sit at the origin facing forward. With several, the one that
    // joined first counts, and the next takes over when it leaves.
    Pose ears{Vec3{}, Vec3::forward(), Vec3::up()};
    if (!listeners_.empty()) {
        const Transform& t = listeners_.front()->transform();
        ears = {t.position(), t.forward(), t.up()};
    }
    if (output_) output_->setListener(ears.position, ears.forward, ears.up);

    for (AudioSource* source : sources_) stepSource(*source, seconds, ears);

    std::erase_if(pointSounds_, [&](PointSound& p) {
        const float gain =
            volume_ * p.volume *
            distanceGain(distance(p.position, ears.position), kPointMinDistance, kPointMaxDistance);
        return !step(p.voice, seconds, 1, false, paused_, gain, true, p.position);
    });
}

void Audio::sceneUnloading() {
    for (PointSound& p : pointSounds_) release(p.voice);
    pointSounds_.clear();
}

void Audio::stepSource(AudioSource& source, double seconds, const Pose& ears) {
    const Vec3 position = source.transform().position();
    const float blend = clamp01(source.spatialBlend);
    const float falloff =
        distanceGain(distance(position, ears.position), source.minDistance, source.maxDistance);
    // The blend fades between no distance effect and the full fall-off: a blend of 0.5 with a
    // fall-off of 0.25 gives 0.625.
    const float gain = volume_ * clamp01(source.volume) * lerp(1.0f, falloff, blend);
    const bool held = paused_ || source.paused_;
    const bool spatial = blend > 0;
    if (source.main_.clip &&
        !step(source.main_, seconds, source.pitch, source.loop, held, gain, spatial, position))
        source.main_ = {};
    std::erase_if(source.oneShots_, [&](detail::AudioVoice& v) {
        return !step(v, seconds, source.pitch, false, held, gain * v.volumeScale, spatial,
                     position);
    });
}

bool Audio::step(detail::AudioVoice& voice, double seconds, float pitch, bool loop, bool held,
                 float gain, bool spatial, Vec3 position) {
    const bool moving = !held && pitch > 0;
    // The cursor counts seconds of clip, so pitch 2 covers 0.2 s in a 0.1 s frame. A voice started
    // in this very frame stays at its start.
    if (moving && voice.startFrame < world_.time().frameCount()) voice.cursor += seconds * pitch;
    const AudioClip& clip = *voice.clip;
    const double length = clip.length();
    // Half a sample of tolerance lets a sum of frame times that lands just short of the length
    // still count as the end.
    const double end = length - 0.5 / clip.sampleRate();
    if (voice.cursor >= end) {
        // A clip without length ends even when looping, which also keeps zero out of the fmod
        // below. Otherwise the overshoot carries over: cursor 2.3 in a 2 s clip goes on at 0.3.
        if (!loop || length <= 0) {
            release(voice);
            return false;
        }
        voice.cursor = std::fmod(voice.cursor, length);
        if (voice.cursor >= end) voice.cursor = 0;
    }
    voice.gain = moving ? gain : 0.0f;
    if (output_) {
        const VoiceMix mix{gain, std::max(pitch, 0.01f), loop, !moving, spatial, position};
        // A negative slot means the output is not playing this voice yet. Starting is tried again
        // at each step, from the current cursor, so a voice that gets its slot late joins at the
        // right place.
        if (voice.output < 0) voice.output = output_->start(voice.clip, voice.cursor, mix);
        if (voice.output >= 0) output_->update(voice.output, mix);
    }
    return true;
}

detail::AudioVoice Audio::startVoice(const Asset<AudioClip>& clip, float volumeScale) const {
    detail::AudioVoice v;
    v.clip = clip.shared();
    v.volumeScale = clamp01(volumeScale);
    v.startFrame = world_.time().frameCount();
    return v;
}

void Audio::release(detail::AudioVoice& voice) {
    if (output_ && voice.output >= 0) output_->stop(voice.output);
    // Resetting the slot makes a second release harmless and keeps a later step from updating a
    // slot already given back.
    voice.output = -1;
}

void Audio::join(AudioSource& source) {
    if (source.audio_) return;
    source.audio_ = this;
    sources_.push_back(&source);
    // Runs last, once the source is listed and its audio_ is set, so that play() finds the service
    // in place.
    if (source.playOnAwake && source.clip) source.play();
}

void Audio::leave(AudioSource& source) {
    if (source.audio_ != this) return;
    source.stop();
    // A source that is switched off while paused comes back unpaused.
    source.paused_ = false;
    std::erase(sources_, &source);
    source.audio_ = nullptr;
}

void Audio::join(Listener& listener) {
    if (listener.audio_) return;
    listener.audio_ = this;
    listeners_.push_back(&listener);
}

void Audio::leave(Listener& listener) {
    if (listener.audio_ != this) return;
    std::erase(listeners_, &listener);
    listener.audio_ = nullptr;
}

}  // namespace samerti
