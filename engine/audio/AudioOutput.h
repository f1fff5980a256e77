#pragma once
// Private to engine/audio: what the Audio service asks of a back end that makes sound heard.
// The service keeps time and computes every gain; a back end only renders what it is told.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vec.h"

namespace samerti {

// How one voice should sound this frame.
struct VoiceMix {
    float gain = 1;   // final gain, 0..1: volume, distance and the listener's volume applied
    float pitch = 1;  // > 0
    bool loop = false;
    bool held = false;     // silent and holding its place (paused)
    bool spatial = false;  // panned from `position`; otherwise heard straight ahead
    Vec3 position;         // world position, in the game's frame
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Begins a voice `cursor` seconds into `clip`. Returns its slot, or -1 when the back end has
    // no room (the voice then stays silent but keeps its time).
    [[nodiscard]] virtual int start(const std::shared_ptr<const AudioClip>& clip, double cursor,
                                    const VoiceMix& mix) = 0;
    virtual void update(int slot, const VoiceMix& mix) = 0;
    virtual void stop(int slot) = 0;
    // The listener's pose, in the game's frame.
    virtual void setListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
};

// Opens the OpenAL output device named `device` ("" is the default), or says why it cannot.
[[nodiscard]] Result<std::unique_ptr<AudioOutput>> openOpenAlOutput(std::string_view device);

}  // namespace samerti
