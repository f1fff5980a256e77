// The OpenAL Soft back end: one OpenAL source per sounding voice, clips uploaded once as 16-bit
// buffers. The service computes every gain, so OpenAL's own distance model is off and positions
// only pan.

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"

namespace samerti {

namespace {

// OpenAL is right-handed with -Z forward; the game is left-handed with +Z forward.
void toAl(Vec3 v, ALfloat out[3]) {
    // Negating one axis changes the handedness: forward (0, 0, 1) becomes (0, 0, -1).
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// A clip as OpenAL buffers: as it is (mono or stereo), and a mono mix for positional voices
// (OpenAL pans only mono buffers).
struct ClipBuffers {
    // Weak, so the cache does not keep a clip alive; once it expires, the buffers belong to
    // nobody.
    std::weak_ptr<const AudioClip> clip;
    ALuint native = 0;
    ALuint mono = 0;
};

// Returns 0 when OpenAL refuses the buffer; bufferFor then keeps 0 and tries again at the next
// request.
ALuint upload(const AudioClip& clip, bool mono) {
    const int channels = clip.channels();
    const bool stereo = !mono && channels == 2;
    const std::span<const float> data = clip.data();
    std::vector<std::int16_t> pcm;
    pcm.reserve(size_t(clip.samples()) * (stereo ? 2 : 1));
    auto toPcm = [](float f) {
        // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767.
        return std::int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767));
    };
    for (std::int64_t i = 0; i < clip.samples(); ++i) {
        const float* frame = data.data() + i * channels;
        if (stereo) {
            pcm.push_back(toPcm(frame[0]));
            pcm.push_back(toPcm(frame[1]));
        } else {
            // Averaging keeps the mix within [-1, 1]: 1.0 and 0.5 give 0.75. Clips with more than
            // two channels come here even when no mono mix was asked for.
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            pcm.push_back(toPcm(sum / float(channels)));
        }
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(std::int16_t)), clip.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

class OpenAlOutput final : public AudioOutput {
public:
    // Takes over the device and the context. The context must already be current, because OpenAL
    // calls act on the current one.
    OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        alDistanceModel(AL_NONE);
    }

    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources
    // go first. The context is released before it is destroyed, and the device closes last.
    ~OpenAlOutput() override {
        for (Slot& s : slots_) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
        }
        for (auto& [key, b] : buffers_) deleteBuffers(b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    int start(const std::shared_ptr<const AudioClip>& clip, double cursor,
              const VoiceMix& mix) override {
        const ALuint buffer = bufferFor(clip, mix.spatial);
        const int slot = freeSlot();
        // If only the buffer failed, the slot is still marked unused and the next start() can take
        // it.
        if (slot < 0 || buffer == 0) return -1;
        Slot& s = slots_[size_t(slot)];
        s.used = true;
        // A reused source keeps the settings of its previous voice, so the next update() must send
        // them all. Playing is left to update() too, after those settings.
        s.configured = false;
        s.sounding = false;
        s.clip = clip;
        alSourcei(s.source, AL_BUFFER, ALint(buffer));
        alSourcef(s.source, AL_SEC_OFFSET, ALfloat(cursor));
        return slot;
    }

    void update(int slot, const VoiceMix& mix) override {
        Slot& s = slots_[size_t(slot)];
        // Every call takes the context's lock; most voices change little from frame to frame.
        const bool first = !s.configured;
        if (first || mix.gain != s.last.gain) alSourcef(s.source, AL_GAIN, mix.gain);
        if (first || mix.pitch != s.last.pitch) alSourcef(s.source, AL_PITCH, mix.pitch);
        if (first || mix.loop != s.last.loop)
            alSourcei(s.source, AL_LOOPING, mix.loop ? AL_TRUE : AL_FALSE);
        // A voice that is not spatial sits at (0, 0, 0) relative to the listener, so it stays
        // centred wherever the listener moves.
        if (first || mix.spatial != s.last.spatial)
            alSourcei(s.source, AL_SOURCE_RELATIVE, mix.spatial ? AL_FALSE : AL_TRUE);
        if (first || mix.spatial != s.last.spatial || mix.position != s.last.position) {
            ALfloat p[3] = {0, 0, 0};
            if (mix.spatial) toAl(mix.position, p);
            alSourcefv(s.source, AL_POSITION, p);
        }
        s.configured = true;
        s.last = mix;
        // Acts only on a change: a voice held from its first frame was never played and needs no
        // pause.
        if (mix.held && s.sounding) alSourcePause(s.source);
        if (!mix.held && !s.sounding) {
            // A source OpenAL finished a moment before the service's clock did stays finished.
            ALint state = AL_INITIAL;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            if (state != AL_STOPPED) alSourcePlay(s.source);
        }
        // Records what was last asked for, not what OpenAL is doing. A sound that ended by itself
        // stays marked, so later updates do not play it again.
        s.sounding = !mix.held;
    }

    void stop(int slot) override {
        Slot& s = slots_[size_t(slot)];
        // Must come before the buffer is detached, since OpenAL rejects a buffer change on a
        // playing or paused source.
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        s.used = false;
        s.sounding = false;
        // Gives up this slot's share of the clip, so that its buffers can be dropped once nobody
        // else holds it.
        s.clip.reset();
    }

    void setListener(Vec3 position, Vec3 forward, Vec3 up) override {
        ALfloat p[3];
        toAl(position, p);
        alListenerfv(AL_POSITION, p);
        // OpenAL expects six values here: the forward vector, then the up vector.
        ALfloat orientation[6];
        toAl(forward, orientation);
        toAl(up, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
    }

private:
    struct Slot {
        ALuint source = 0;
        bool used = false;
        bool configured = false;  // `last` has been sent to OpenAL
        bool sounding = false;
        VoiceMix last;
        std::shared_ptr<const AudioClip> clip;  // keeps the buffer's clip alive while it plays
    };

    // Reuses the first unused slot before making a new source. The caller marks it used.
    int freeSlot() {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i].used) return int(i);
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            // Warns once per output, however many later voices find no room.
            if (!warnedFull_)
                Log::warning("audio: the sound device has no room for more than " +
                             std::to_string(slots_.size()) + " sounds; the rest play silently");
            warnedFull_ = true;
            return -1;
        }
        Slot slot;
        slot.source = source;
        slots_.push_back(std::move(slot));
        return int(slots_.size() - 1);
    }

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip, bool spatial) {
        // Runs before the entry is looked up, since a sweep could erase the entry that b refers
        // to.
        forgetGoneClips();
        ClipBuffers& b = buffers_[clip.get()];
        // True for an entry just created and for one whose clip has died, in which case a new clip
        // may have been allocated at the same address. Without this check the new clip would play
        // the old one's sound.
        if (b.clip.expired()) {
            deleteBuffers(b);
            b = {clip};
        }
        // A mono clip serves both ways.
        const bool mono = spatial && clip->channels() != 1;
        ALuint& buffer = mono ? b.mono : b.native;
        if (buffer == 0) buffer = upload(*clip, mono);
        return buffer;
    }

    // Buffers of clips nobody holds any more go, once no source plays them.
    void forgetGoneClips() {
        // Sweeps only after the map has grown well: first at 16 entries, and if 10 survive, next
        // at 10 * 2 + 16 = 36.
        if (buffers_.size() < lastBufferCount_ * 2 + 16) return;
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // A slot in use holds its clip, so an expired clip has no source attached to its
            // buffers.
            if (it->second.clip.expired()) {
                deleteBuffers(it->second);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
        lastBufferCount_ = buffers_.size();
    }

    static void deleteBuffers(ClipBuffers& b) {
        if (b.native) alDeleteBuffers(1, &b.native);
        if (b.mono) alDeleteBuffers(1, &b.mono);
        // Zero means not uploaded, so the entry can be filled again and nothing is deleted twice.
        b.native = b.mono = 0;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    // Never shrinks while the output lives, so the index that start() returned stays valid.
    std::vector<Slot> slots_;
    std::map<const AudioClip*, ClipBuffers> buffers_;
    size_t lastBufferCount_ = 0;
    bool warnedFull_ = false;
};

}  // namespace

Result<std::unique_ptr<AudioOutput>> openOpenAlOutput(std::string_view device) {
    // A string_view need not end in a null character, which alcOpenDevice requires.
    const std::string name(device);
    ALCdevice* d = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!d)
        return fail(name.empty() ? "OpenAL cannot open the default output device"
                                 : "OpenAL cannot open the output device '" + name + "'");
    ALCcontext* context = alcCreateContext(d, nullptr);
    // The OpenAL calls of the output need a current context, so failing here undoes the earlier
    // steps in reverse order.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(d);
        return fail("OpenAL cannot make a context on its output device");
    }
    return std::make_unique<OpenAlOutput>(d, context);
}

}  // namespace samerti
