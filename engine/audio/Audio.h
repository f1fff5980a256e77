#pragma once
// Audio: the sound service. It keeps every playing sound's time, mixes volume and distance, and
// hands the result to a back end that makes it heard.
//
// Contents: back ends, the global listener (volume, pause), sounds at a point, frame phase.
//
// Back ends: "openal" plays through the default (or a named) output device with positional
// panning; "silent" makes no sound. Both keep the same time, so a game behaves the same with or
// without a sound card: a sound plays for exactly its clip's length divided by its pitch (less
// than half a sample left counts as ended), a looping one until stopped.
//
// Time: sounds follow real (unscaled) time, the way a sound card does. A time scale of 0 (the
// pause panel, the recitation tutorial) does not stop them; the global pause does, and the game
// pauses audio itself where it freezes everything (a full-screen advert). Muting while the player
// recites is the listener volume. A sound started during a frame begins to advance with the next
// frame, so it is heard from the frame it was started in.
//
// Sounds of sources on objects that survive a scene change (the menu music) play on; sounds
// played at a point belong to the scene and end with it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Service.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Meets.h"

namespace samerti {

class AudioOutput;
class Listener;
class World;

class Audio : public Service, public Meets<AudioSource>, public Meets<Listener> {
public:
    // `backend` is "openal" or "silent". An OpenAL that cannot open a device, or an unknown
    // name, gives the silent back end with one log line. `device` names an OpenAL output device
    // ("" is the default one). Sets the loader of AudioClip assets on world.assets().
    explicit Audio(World& world, std::string_view backend = "silent", std::string_view device = {});
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The back end that runs: "openal" or "silent".
    [[nodiscard]] std::string_view backend() const;

    // -- Global listener --
    // Multiplies every sound, 0..1 (clamped); 1 at start.
    [[nodiscard]] float volume() const { return volume_; }
    void setVolume(float volume);
    // While paused every sound is silent and holds its place; unpausing resumes them all. Sources
    // still report isPlaying() while held by this pause.
    [[nodiscard]] bool paused() const { return paused_; }
    void setPaused(bool paused);

    // -- Sounds at a point --
    // Plays `clip` once, fully positional, at a world position, at `volume` (0..1), heard within
    // 1 metre at full volume and fading with distance. Nothing can stop it; it ends with the clip
    // or when the scene changes. An empty asset does nothing.
    void playClipAtPoint(const Asset<AudioClip>& clip, Vec3 position, float volume = 1);

    // Sounds playing now: sources' clips, their one-shots and sounds at a point.
    [[nodiscard]] int soundCount() const;

    // -- Frame phase --
    void advance(float gameSeconds) override;
    void sceneUnloading() override;

private:
    friend class AudioSource;
    friend class Listener;
    struct PointSound {
        detail::AudioVoice voice;
        Vec3 position;
        float volume;
    };
    struct Pose {
        Vec3 position;
        Vec3 forward;
        Vec3 up;
    };

    // A source or listener that became active and enabled takes part; one that stopped leaves
    // (Meets.h).
    void join(AudioSource& source) override;
    void leave(AudioSource& source) override;
    void join(Listener& listener) override;
    void leave(Listener& listener) override;
    [[nodiscard]] detail::AudioVoice startVoice(const Asset<AudioClip>& clip,
                                                float volumeScale) const;
    void release(detail::AudioVoice& voice);
    // Advances a voice by `seconds` of real time and gives it to the back end; false once it
    // has ended (its slot released).
    bool step(detail::AudioVoice& voice, double seconds, float pitch, bool loop, bool held,
              float gain, bool spatial, Vec3 position);
    void stepSource(AudioSource& source, double seconds, const Pose& ears);

    World& world_;
    std::unique_ptr<AudioOutput> output_;  // null for the silent back end
    std::vector<AudioSource*> sources_;    // active and enabled sources, in the order they began
    std::vector<Listener*> listeners_;
    std::vector<PointSound> pointSounds_;
    float volume_ = 1;
    bool paused_ = false;
};

}  // namespace samerti
