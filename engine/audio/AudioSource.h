#pragma once
// AudioSource: a component that plays clips from its object's position.
//
// Contents: configuration fields, playing (play, stop, pause, one-shots), queries.
//
// A source plays one clip at a time (`clip`, restarted by play()) and any number of overlapping
// one-shots on top. Volume, pitch, loop and the 3D settings are read every frame, so changing
// them affects what is already playing. Sounds keep real time: they go on while the time scale
// is 0 (the pause panel), and hold only when paused here or by the Audio service's global pause.
// Deactivating the object or disabling the source stops everything it plays; playOnAwake starts
// `clip` each time the source becomes active and enabled.
//
// Scene fields: clip, volume, pitch, loop, playOnAwake, spatialBlend, minDistance, maxDistance.
// Operations callable by name: Play, Stop, Pause, UnPause.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace samerti {

class Audio;
template <class T>
class TypeBuilder;

namespace detail {
// One sound in flight: a clip and how far it has played. Kept by the source (or by the service
// for sounds played at a point); the Audio service advances it and hands it to the back end.
struct AudioVoice {
    std::shared_ptr<const AudioClip> clip;  // null: nothing playing
    double cursor = 0;                      // seconds of the clip played so far
    float volumeScale = 1;                  // a one-shot's own scale
    float gain = 0;                         // as heard in the last frame, after every factor
    std::int64_t startFrame = 0;            // the frame it began in; it advances from the next
    int output = -1;                        // the back end's slot, -1 when it has none
};
}  // namespace detail

class AudioSource : public Component {
public:
    // -- Configuration --
    Asset<AudioClip> clip;    // what play() plays
    float volume = 1;         // 0..1
    float pitch = 1;          // playback speed, > 0; 2 plays twice as fast and an octave up
    bool loop = false;        // play() repeats `clip` until stopped
    bool playOnAwake = true;  // play `clip` whenever the source becomes active and enabled
    float spatialBlend = 0;   // 0: heard the same everywhere (2D); 1: fully positional (3D)
    float minDistance = 1;    // metres, > 0: full volume this close to the listener
    float maxDistance = 500;  // metres, >= minDistance: farther away it grows no quieter

    // -- Playing --
    // Plays `clip` from its start, cutting the clip that was playing (one-shots go on). Does
    // nothing without a clip or while the source is not active and enabled (a warning).
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Holds the clip and the one-shots where they are; unPause() resumes them.
    void pause();
    void unPause();
    // Plays `sound` once over whatever is playing, at volume × volumeScale (0..1). Does nothing
    // with an empty asset or while the source is not active and enabled.
    void playOneShot(const Asset<AudioClip>& sound, float volumeScale = 1);

    // -- Queries --
    // The clip or a one-shot is playing and the source is not paused. A clip that does not
    // loop plays for exactly its length / pitch seconds of real time.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const { return paused_; }
    // Seconds into the clip (0 when it is not playing).
    [[nodiscard]] double time() const { return main_.clip ? main_.cursor : 0.0; }
    // The loudest of its sounds as the listener heard it in the last frame, 0..1: volume,
    // distance, the listener's volume and any pause taken into account.
    [[nodiscard]] float audibleVolume() const;

    static void reflect(TypeBuilder<AudioSource>& t);

private:
    friend class Audio;

    void release(detail::AudioVoice& voice);

    detail::AudioVoice main_;
    std::vector<detail::AudioVoice> oneShots_;
    bool paused_ = false;
    Audio* audio_ = nullptr;  // the service it is registered with while active and enabled
};

}  // namespace samerti
