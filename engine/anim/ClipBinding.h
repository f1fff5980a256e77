#pragma once
// Private to engine/anim: what ClipPlayer and AnimStateMachine share to play a clip on an
// object tree: the playhead arithmetic (where it lands, which events it passed), a clip's tracks
// bound to the transforms and tints they drive, and the call of an event's operation.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"
#include "engine/scene/Ref.h"

namespace samerti {

class Component;
class Tintable;
class Transform;

namespace anim_detail {

// Logs each distinct warning once: a missing target or operation is reported when first met,
// not every frame.
class WarnOnce {
public:
    void operator()(const std::string& text);

private:
    std::set<std::string, std::less<>> said_;
};

struct PlayheadStep {
    float time = 0;      // where the playhead now is, within [0, length] (looping: [0, length))
    bool ended = false;  // a non-looping clip reached its end
};

// Moves a playhead `delta` seconds (>= 0) on from `time` and appends to `passed`, in the order
// they are passed, the events it crosses: those in (time, time + delta], or in [time, ...] when
// `fromStart` (the clip was just started, so events at its first instant count). A looping clip
// wraps as often as delta covers, passing each event once per lap; the end of one lap and the
// start of the next are both passed.
PlayheadStep stepPlayhead(const Clip& clip, float time, float delta, bool fromStart,
                          std::vector<const ClipEvent*>& passed);

// Values a binding reads and writes: positions, scales and Euler keys as xyz, a rotation as a
// quaternion (x, y, z, w), a colour as rgba, alpha and active in x.
using Pose = std::vector<Vec4>;

// A clip's tracks bound to what they drive under one root transform.
class ClipBinding {
public:
    // Resolves every track of `clip` under `root`. A track whose child or tint is missing is
    // skipped, with one warning through `warn` starting with `who`.
    void bind(std::shared_ptr<const Clip> clip, Transform& root, WarnOnce& warn,
              std::string_view who);
    [[nodiscard]] const Clip* clip() const { return clip_.get(); }

    // Sets every bound target to the clip's value at `seconds`.
    void apply(float seconds) const;
    // The present values of the bound targets (what a cross-fade starts from).
    void capture(Pose& out) const;
    // Sets every target to the blend of `from` (a capture of this binding) toward the clip's
    // value at `seconds`, by `weight` in [0, 1]; an active track takes the clip's value at once.
    void applyBlend(const Pose& from, float seconds, float weight) const;

private:
    struct Target {
        const ClipTrack* track;
        Ref<Transform> transform;
        Ref<Component> tintOwner;  // the component behind `tint`; empty once it is gone
        Tintable* tint = nullptr;
    };
    [[nodiscard]] static Vec4 valueAt(const Target& target, float seconds);
    static void set(const Target& target, Vec4 value);

    std::shared_ptr<const Clip> clip_;
    std::vector<Target> targets_;
};

// Calls the event's operation on the components of `owner`'s object that offer it, or of the
// nearest ancestor that has one that does. An event that finds no operation, or an argument that
// does not suit it, is skipped with one warning. The call may destroy anything, `owner`
// included: check it afterwards.
void callEvent(Component& owner, const ClipEvent& event, std::string_view clipName, WarnOnce& warn);

}  // namespace anim_detail
}  // namespace samerti
