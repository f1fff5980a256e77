/*
 * Records from one back end into a fixed buffer per device and lets callers read it at any time.
 * The constructor chooses the back end; start() opens a capture and stores a recording under the
 * resolved device name, and beginFrame() moves new samples from each capture into its buffer. The
 * query methods find recordings by the same resolved name, so an empty name and the first device's
 * own name mean the same one. A recording outlives its capture: when a buffer that does not loop
 * is full, the capture goes but the samples stay until end() or a new start().
 */
#include "engine/mic/Microphone.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/mic/MicBackend.h"
#include "engine/mic/MicScript.h"

namespace samerti {

namespace {

// Used by both the constructor and start(), so failOnce sees identical text and logs it once.
constexpr const char* kNoMicrophone = "microphone: no microphone found; recitation cannot listen";

std::vector<float> mixToMono(const AudioClip& clip) {
    const int channels = clip.channels();
    std::vector<float> mono(size_t(clip.samples()));
    const std::span<const float> data = clip.data();
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += data[i * size_t(channels) + size_t(c)];
        mono[i] = sum / float(channels);
    }
    return mono;
}

}  // namespace

// Any failure here is only logged. If a file or script cannot be used, or the back end name is
// unknown, backend_ stays null, the name stays "none", and start() later refuses to record.
Microphone::Microphone(std::string_view backend, std::filesystem::path file)
    : backendName_("none") {
    if (backend == "openal") {
        backend_ = makeOpenAlCapture();
        backendName_ = "openal";
        devices_ = backend_->devices();
        // The back end is kept even with no devices listed, so that start() can still try the
        // system default.
        if (devices_.empty()) failOnce(kNoMicrophone);
    } else if (backend == "file" && !isWavFile(file)) {
        Result<std::vector<MicScriptLine>> script = loadMicScript(file);
        if (script) {
            std::string name = "room " + file.filename().string();
            // Copies the name before the next statement moves it away.
            devices_ = {name};
            backend_ = makeRoomMic(std::move(name), std::move(*script));
            backendName_ = "file";
        } else {
            Log::error("microphone: " + script.error() + "; there is no microphone");
        }
    } else if (backend == "file") {
        const Result<std::shared_ptr<const AudioClip>> clip = decodeAudioFile(file);
        if (clip && ((*clip)->sampleRate() < kMinMicRate || (*clip)->sampleRate() > kMaxMicRate)) {
            Log::error("microphone: cannot play " + file.string() + ": its sample rate is " +
                       std::to_string((*clip)->sampleRate()) + " Hz (" +
                       std::to_string(kMinMicRate) + " to " + std::to_string(kMaxMicRate) +
                       " Hz); there is no microphone");
        } else if (clip) {
            std::string name = "file " + file.filename().string();
            devices_ = {name};
            backend_ = makeFileMic(std::move(name), mixToMono(**clip), (*clip)->sampleRate());
            backendName_ = "file";
        } else {
            Log::error("microphone: cannot read " + file.string() + ": " + clip.error() +
                       "; there is no microphone");
        }
    } else if (backend != "none") {
        Log::error("microphone: unknown back end '" + std::string(backend) +
                   "' (expected openal, file or none); there is no microphone");
    }
}

Microphone::~Microphone() = default;

// Asks the back end again, which may change the first entry and with it the device that an empty
// name stands for.
const std::vector<std::string>& Microphone::refreshDevices() {
    if (backend_) devices_ = backend_->devices();
    return devices_;
}

// Returns the new recording's number, counted up from 1, or 0 on failure. Every check comes before
// recordings_ is touched, so a failed start leaves an earlier recording on that device as it was.
std::uint64_t Microphone::start(std::string_view device, bool loop, int lengthSeconds,
                                int sampleRate) {
    if (lengthSeconds < 1 || sampleRate < 8000 || sampleRate > 96000) {
        failOnce("microphone: cannot record " + std::to_string(lengthSeconds) + " s at " +
                 std::to_string(sampleRate) + " Hz (1 s or more, 8000 to 96000 Hz)");
        return 0;
    }
    if (!backend_) {
        failOnce("microphone: there is no microphone; recording does not start");
        return 0;
    }
    if (!device.empty() && std::find(devices_.begin(), devices_.end(), device) == devices_.end()) {
        failOnce("microphone: no device named '" + std::string(device) + "'");
        return 0;
    }
    const std::string name = resolve(device);
    Result<std::unique_ptr<MicCapture>> capture = backend_->open(name, sampleRate);
    if (!capture) {
        // Without a device list the system's default was worth a try; its absence is said once.
        failOnce(devices_.empty()
                     ? std::string(kNoMicrophone)
                     : "microphone: " + capture.error() + "; recording does not start");
        return 0;
    }
    Recording r;
    r.number = ++lastNumber_;
    // The full length is allocated at once and filled with silence: 10 s at 16000 Hz is 160000
    // samples. Parts not yet written therefore read as 0.
    r.buffer.assign(size_t(lengthSeconds) * size_t(sampleRate), 0.0f);
    r.loop = loop;
    r.capture = std::move(*capture);
    // Replaces any recording already on this device, samples included. The old capture is closed
    // only here, after the new one has opened.
    recordings_.insert_or_assign(name, std::move(r));
    return lastNumber_;
}

// Drops the samples along with the capture, so getData() returns false afterwards.
void Microphone::end(std::string_view device) {
    if (auto it = recordings_.find(resolve(device)); it != recordings_.end()) recordings_.erase(it);
}

// False once a buffer that does not loop has filled up, although recording() and getData() still
// find the recording.
bool Microphone::isRecording(std::string_view device) const {
    const Recording* r = find(device);
    return r && r->capture;
}

std::uint64_t Microphone::recording(std::string_view device) const {
    const Recording* r = find(device);
    return r ? r->number : 0;
}

// The index the next sample goes to. For a full recording that does not loop it stays on the last
// sample, one less than sampleCount().
int Microphone::position(std::string_view device) const {
    const Recording* r = find(device);
    return r ? r->write : 0;
}

int Microphone::sampleCount(std::string_view device) const {
    const Recording* r = find(device);
    return r ? int(r->buffer.size()) : 0;
}

bool Microphone::getData(std::string_view device, std::span<float> out, int offsetSamples) const {
    const Recording* r = find(device);
    if (!r) return false;
    const long long n = static_cast<long long>(r->buffer.size());
    // Brings any offset into 0 to n - 1, negative ones too: with n = 8000, -1 gives 7999 and 8001
    // gives 1. n is never 0, as start() demands at least one second at 8000 Hz.
    long long at = ((offsetSamples % n) + n) % n;
    for (float& f : out) {
        f = r->buffer[size_t(at)];
        if (++at == n) at = 0;
    }
    return true;
}

void Microphone::beginFrame(float unscaledSeconds) {
    // Has to come before the pulls, because the room's captures work out what is due from the
    // clock that this moves.
    if (backend_) backend_->advance(unscaledSeconds);
    for (auto& [name, r] : recordings_) {
        if (!r.capture) continue;
        // pull() appends, so samples left from the previous recording would otherwise be written
        // into this one too.
        incoming_.clear();
        r.capture->pull(unscaledSeconds, incoming_);
        const int n = int(r.buffer.size());
        for (float sample : incoming_) {
            // A device or file handing over NaN or samples past full scale is heard as silence
            // or as full scale: what reads the buffer may turn it into integers.
            r.buffer[size_t(r.write)] = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
            // With n = 8000, writing index 7999 makes write 8000. A loop goes back to 0; otherwise
            // write returns to 7999, so it remains a valid index, and the rest of this frame's
            // samples are dropped.
            if (++r.write < n) continue;
            if (r.loop) {
                r.write = 0;
            } else {
                r.write = n - 1;
                r.capture.reset();  // full: the recording ends, its samples stay
                break;
            }
        }
    }
}

// With no devices listed an empty name stays empty, which asks the back end for the system default
// and is also the key of that recording.
std::string Microphone::resolve(std::string_view device) const {
    if (device.empty() && !devices_.empty()) return devices_.front();
    return std::string(device);
}

const Microphone::Recording* Microphone::find(std::string_view device) const {
    auto it = recordings_.find(resolve(device));
    return it == recordings_.end() ? nullptr : &it->second;
}

// Compares the whole text, so the same failure with another device name or rate is logged again.
void Microphone::failOnce(const std::string& message) {
    if (std::find(said_.begin(), said_.end(), message) != said_.end()) return;
    said_.push_back(message);
    Log::warning(message);
}

}  // namespace samerti
