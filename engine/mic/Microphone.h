#pragma once
// Microphone: recording from a microphone into a looping buffer that the game reads behind the
// write position (the recitation's capture routine cuts it into frames).
//
// Contents: back ends, devices, recording, reading.
//
// Back ends, chosen at construction:
//   "openal"  the system's capture devices through OpenAL Soft;
//   "file"    one device that plays a WAV file into the recording as real time passes, resampled
//             to the recording's rate, then silence (the headless host's --mic FILE.wav); or,
//             when the file is a microphone script (MicScript.h), the room it describes;
//   "none"    no device: every start fails.
// A missing microphone, an unreadable file or a device that will not open is said once in the
// log, and recording simply does not start; nothing else breaks.
//
// Time: samples arrive at the start of each frame (step 1), paced by real (unscaled) time:
// recording does not stop while the game is paused. With the file device the same frames give the
// same samples on every run.
//
// A device is named by its entry in devices(); "" is the default device (the first entry).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Service.h"

namespace samerti {

class MicBackend;
class MicCapture;

class Microphone : public Service {
public:
    // `backend` is "openal", "file" or "none"; `file` is the WAV file of the "file" back end.
    explicit Microphone(std::string_view backend = "none", std::filesystem::path file = {});
    ~Microphone() override;
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // The back end that runs: "openal", "file" or "none" (a file that cannot be read gives none).
    [[nodiscard]] std::string_view backend() const { return backendName_; }

    // -- Devices --
    // Device names in the system's order, read at construction and by refreshDevices; empty
    // without a microphone.
    [[nodiscard]] const std::vector<std::string>& devices() const { return devices_; }
    // Asks the system for its devices again (a microphone plugged in since is found). Recordings
    // in progress go on. Costs a device enumeration: ask now and then, not every frame.
    const std::vector<std::string>& refreshDevices();

    // -- Recording --
    // Starts recording on `device` into a buffer of lengthSeconds × sampleRate samples (mono,
    // floats in [-1, 1]); writing begins at position 0. With `loop` the writer wraps to the start
    // when it reaches the end; without, the recording ends there (its samples stay readable).
    // A device already recording starts over. lengthSeconds >= 1, sampleRate 8000..96000.
    // Returns the recording's number (> 0, never reused), or 0 when nothing starts (said once
    // in the log: no device, an unknown name, a device that will not open).
    std::uint64_t start(std::string_view device, bool loop, int lengthSeconds, int sampleRate);
    // Ends the recording on `device` and drops its buffer; nothing if it is not recording.
    void end(std::string_view device);
    [[nodiscard]] bool isRecording(std::string_view device) const;
    // The number start() returned for the recording on `device`, while its buffer exists; 0
    // otherwise. A reader that began with one recording can tell when it is no longer current.
    [[nodiscard]] std::uint64_t recording(std::string_view device) const;

    // -- Reading --
    // Where the next sample will be written, in samples: 0..sampleCount-1 while looping; 0
    // without a recording.
    [[nodiscard]] int position(std::string_view device) const;
    // Length of the recording's buffer in samples; 0 without one.
    [[nodiscard]] int sampleCount(std::string_view device) const;
    // Copies out.size() samples starting at `offsetSamples`, wrapping past the end of the buffer
    // to its start (any offset is taken modulo the length). False, with `out` untouched, when
    // the device has no recording.
    bool getData(std::string_view device, std::span<float> out, int offsetSamples) const;

    // -- Frame phase --
    void beginFrame(float unscaledSeconds) override;

private:
    struct Recording {
        std::uint64_t number = 0;
        std::vector<float> buffer;
        int write = 0;
        bool loop = true;
        std::unique_ptr<MicCapture> capture;  // null once a recording without loop is full
    };

    [[nodiscard]] std::string resolve(std::string_view device) const;
    [[nodiscard]] const Recording* find(std::string_view device) const;
    void failOnce(const std::string& message);

    std::unique_ptr<MicBackend> backend_;
    std::string backendName_;
    std::vector<std::string> devices_;
    std::map<std::string, Recording, std::less<>> recordings_;
    std::vector<std::string> said_;  // failures already logged
    std::uint64_t lastNumber_ = 0;
    std::vector<float> incoming_;  // reused for each frame's new samples
};

// The sample rates a microphone file may have and a recording may ask for, per second.
inline constexpr int kMinMicRate = 8000;
inline constexpr int kMaxMicRate = 192000;

// Changes `samples` from `fromRate` to `toRate` samples per second with a windowed-sinc filter
// that keeps frequencies below both rates' half. Rates from kMinMicRate to kMaxMicRate; others
// give no samples (a rate of 1 Hz would otherwise ask for 16000 outputs per input).
[[nodiscard]] std::vector<float> resample(std::span<const float> samples, int fromRate, int toRate);

}  // namespace samerti
