#pragma once
// Private to engine/mic: a source of microphone devices and their samples.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace samerti {

// One open device delivering samples at the rate it was opened with.
class MicCapture {
public:
    virtual ~MicCapture() = default;
    // Appends the samples that arrived since the last call; `seconds` of real time have passed.
    virtual void pull(double seconds, std::vector<float>& out) = 0;
};

class MicBackend {
public:
    virtual ~MicBackend() = default;
    [[nodiscard]] virtual std::vector<std::string> devices() = 0;
    // Real time passes (seconds), at the start of each frame before the captures are pulled.
    virtual void advance(double seconds) {}
    // Opens `device` (a name from devices(), or "" for the system default) at `sampleRate`, or
    // says why it cannot.
    [[nodiscard]] virtual Result<std::unique_ptr<MicCapture>> open(const std::string& device,
                                                                   int sampleRate) = 0;
};

[[nodiscard]] std::unique_ptr<MicBackend> makeOpenAlCapture();
struct MicScriptLine;
[[nodiscard]] std::unique_ptr<MicBackend> makeRoomMic(std::string deviceName,
                                                      std::vector<MicScriptLine> lines);
[[nodiscard]] std::unique_ptr<MicBackend> makeFileMic(std::string deviceName,
                                                      std::vector<float> mono, int sampleRate);

}  // namespace samerti
