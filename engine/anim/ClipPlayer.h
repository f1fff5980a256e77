#pragma once
// ClipPlayer: plays named keyframe clips (Clip.h) on its object and the object's children, one
// clip at a time: fades and overlays, doors and lids, camera bobbing, ghosts walking.
//
// In a scene file:
//     {"type": "ClipPlayer", "clip": "clips/Fade.json",
//      "clips": ["clips/Fade.json", "clips/FadeIn.json", "clips/FadeOut.json"],
//      "playAutomatically": true, "speed": 1}
//
// Playback. play(name) starts a clip from its beginning; asking for the clip that is already
// playing lets it go on (callers that ask every step, like the walking camera, keep it moving),
// so stop() first to start it over. The Animation service advances the playhead in step 5 of a
// frame by the frame's game time times `speed` times the clip's own speed, then sets what the
// clip animates; a time scale of 0 holds it. A looping clip wraps; a non-looping clip that
// reaches its end sets its last frame, stops playing and leaves everything as that frame set it.
// Stopping leaves everything where it is. A clip started in a frame is first sampled in that
// frame's step 5, one frame's time in.
//
// Events (see Clip.h) fire exactly once each time the playhead passes them, in time order, also
// when one frame's step covers several or wraps a looping clip. An event that plays or stops a
// clip here (or deactivates the object) ends that frame's events of this player.
//
// Activation. Deactivating the object (or disabling the player) stops the clip. Each time the
// player becomes active and enabled with playAutomatically set, it plays its default `clip`
// from the start.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/anim/ClipBinding.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class ClipPlayer : public Component {
public:
    // -- Configuration (scene fields of the same names) --
    Asset<Clip> clip;                // the default clip; playable by its name too
    std::vector<Asset<Clip>> clips;  // every clip playable by name
    bool playAutomatically = true;   // play `clip` whenever the player becomes active
    float speed = 1;                 // multiplies every clip's speed; >= 0 (below counts as 0)

    // -- Playing --
    // Plays the default clip; false (with a warning) if there is none.
    bool play();
    // Plays the clip called `name` (see above); false, with one warning per name, if there is
    // none: nothing else changes then.
    bool play(std::string_view name);
    // Stops whatever plays; everything keeps the values last set.
    void stop();
    // Stops `name` if it is the clip playing.
    void stop(std::string_view name);

    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isPlaying(std::string_view name) const;
    // The clip playing, or the one played last; "" before any.
    [[nodiscard]] const std::string& currentClipName() const;
    // Seconds into the current clip (within one lap of a looping clip).
    [[nodiscard]] float time() const { return time_; }

    // -- Clips by name --
    // The clip called `name` among `clip` and `clips`, or nullptr.
    [[nodiscard]] const Clip* findClip(std::string_view name) const;
    // Length in seconds at speed 1 (what the game waits on); 0, with one warning, for a name
    // the player does not have.
    [[nodiscard]] float clipLength(std::string_view name) const;
    // The speed of one clip whenever it plays: 1 until set; >= 0 (below counts as 0). Also
    // changes the clip while it plays.
    void setClipSpeed(std::string_view name, float clipSpeed);
    [[nodiscard]] float clipSpeed(std::string_view name) const;

    // -- Hooks --
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<ClipPlayer>& t);

private:
    friend class Animation;
    // Step 5: moves the playhead `seconds` of game time on (called by Animation).
    void advance(float seconds);
    void start(const Asset<Clip>& asset);
    [[nodiscard]] const Asset<Clip>* findAsset(std::string_view name) const;
    [[nodiscard]] std::string who() const;
    // Reflected operations: "Play" takes a name, "PlayDefault" none.
    void playNamed(const std::string& name) { play(name); }
    void playDefault() { play(); }
    void stopAll() { stop(); }

    Asset<Clip> current_;
    anim_detail::ClipBinding binding_;
    float time_ = 0;
    bool playing_ = false;
    bool fresh_ = false;   // started and not yet advanced: events at its first instant count
    unsigned serial_ = 0;  // counts starts and stops, so an event can tell the clip changed
    std::map<std::string, float, std::less<>> clipSpeeds_;
    std::vector<const ClipEvent*> passed_;
    mutable anim_detail::WarnOnce warn_;
};

}  // namespace samerti
