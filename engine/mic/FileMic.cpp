// The file device: a WAV file plays into the recording as real time passes, as if someone spoke
// it into a microphone, then silence. Samples are counted from the time since the recording began
// (rounded to the nearest sample), so frames of any length deliver the same samples overall.

#include <cmath>
#include <cstdint>
#include <map>

#include "engine/mic/MicBackend.h"
#include "engine/mic/Microphone.h"

namespace samerti {

namespace {

class FileCapture final : public MicCapture {
public:
    FileCapture(std::shared_ptr<const std::vector<float>> samples, int rate)
        : samples_(std::move(samples)), rate_(rate) {}

    void pull(double seconds, std::vector<float>& out) override {
        elapsed_ += seconds;
        const auto due = static_cast<std::int64_t>(std::llround(elapsed_ * rate_));
        const auto size = static_cast<std::int64_t>(samples_->size());
        for (; delivered_ < due; ++delivered_)
            out.push_back(delivered_ < size ? (*samples_)[size_t(delivered_)] : 0.0f);
    }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    int rate_;
    double elapsed_ = 0;
    std::int64_t delivered_ = 0;
};

class FileMic final : public MicBackend {
public:
    FileMic(std::string name, std::vector<float> mono, int rate)
        : name_(std::move(name)), mono_(std::move(mono)), rate_(rate) {}

    std::vector<std::string> devices() override { return {name_}; }

    Result<std::unique_ptr<MicCapture>> open(const std::string&, int sampleRate) override {
        // The file is resampled once per rate asked for, and shared by recordings at that rate.
        auto& cached = byRate_[sampleRate];
        if (!cached)
            cached = std::make_shared<const std::vector<float>>(resample(mono_, rate_, sampleRate));
        return std::make_unique<FileCapture>(cached, sampleRate);
    }

private:
    std::string name_;
    std::vector<float> mono_;
    int rate_;
    std::map<int, std::shared_ptr<const std::vector<float>>> byRate_;
};

}  // namespace

std::unique_ptr<MicBackend> makeFileMic(std::string deviceName, std::vector<float> mono,
                                        int sampleRate) {
    return std::make_unique<FileMic>(std::move(deviceName), std::move(mono), sampleRate);
}

}  // namespace samerti
