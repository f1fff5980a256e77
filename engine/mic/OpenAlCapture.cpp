// Real capture through OpenAL Soft: the device fills its own ring of one second; each frame
// takes what has arrived.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

#include "engine/mic/MicBackend.h"

namespace samerti {

namespace {

// Owns the opened device: capture runs from construction until destruction, which stops it before
// closing it. Copies are deleted because a second owner would close the same device twice.
class OpenAlCapture final : public MicCapture {
public:
    explicit OpenAlCapture(ALCdevice* device) : device_(device) { alcCaptureStart(device_); }
    ~OpenAlCapture() override {
        alcCaptureStop(device_);
        alcCaptureCloseDevice(device_);
    }
    OpenAlCapture(const OpenAlCapture&) = delete;
    OpenAlCapture& operator=(const OpenAlCapture&) = delete;

    // Ignores the elapsed time, since the device paces itself, and appends after whatever `out`
    // already holds. Dividing by 32768 maps -32768 to -1.0, 16384 to 0.5 and 32767 to just under
    // 1.
    void pull(double, std::vector<float>& out) override {
        ALCint available = 0;
        alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
        if (available <= 0) return;
        pcm_.resize(size_t(available));
        // Asks for exactly the count just reported, because OpenAL refuses a request for more
        // samples than have arrived.
        alcCaptureSamples(device_, pcm_.data(), available);
        for (std::int16_t s : pcm_) out.push_back(float(s) / 32768.0f);
    }

private:
    ALCdevice* device_;
    std::vector<std::int16_t> pcm_;
};

class OpenAlMic final : public MicBackend {
public:
    std::vector<std::string> devices() override {
        std::vector<std::string> names;
        if (!alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) return names;
        // A list of names, each ended by a null character, the list by a second one.
        const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        // Steps over a name and its null character, so a two-letter name moves `at` by 3. A null
        // list gives no names.
        for (const ALCchar* at = list; at && *at; at += names.back().size() + 1)
            names.emplace_back(at);
        return names;
    }

    Result<std::unique_ptr<MicCapture>> open(const std::string& device, int sampleRate) override {
        ALCdevice* d = alcCaptureOpenDevice(device.empty() ? nullptr : device.c_str(),
                                            ALCuint(sampleRate), AL_FORMAT_MONO16, sampleRate);
        if (!d)
            return fail("the microphone '" + (device.empty() ? std::string("default") : device) +
                        "' cannot be opened at " + std::to_string(sampleRate) + " Hz");
        return std::make_unique<OpenAlCapture>(d);
    }
};

}  // namespace

std::unique_ptr<MicBackend> makeOpenAlCapture() { return std::make_unique<OpenAlMic>(); }

}  // namespace samerti
