// The microphone script and the room it describes: one device whose recordings hear the room's
// timeline from the moment they begin.

#include "engine/mic/MicScript.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/mic/MicBackend.h"
#include "engine/mic/Microphone.h"

namespace samerti {

namespace fs = std::filesystem;

// A file that cannot be opened or is shorter than four bytes yields fewer than 4 characters and so
// gives false. The Microphone constructor then treats it as a script, and loadMicScript reports
// the problem.
bool isWavFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::string(magic, 4) == "RIFF";
}

Result<std::vector<MicScriptLine>> loadMicScript(const fs::path& script) {
    std::ifstream in(script);
    if (!in) return fail(script.string() + ": cannot be read");
    const std::string label = script.filename().string();
    std::vector<MicScriptLine> lines;
    std::string text;
    int number = 0;
    // Starting from 0 lets the first line have any accepted time. Later lines may repeat the
    // previous time, so two files can start together.
    double previous = 0;
    while (std::getline(in, text)) {
        ++number;
        // The comment is cut before the line is split, so a file name cannot contain '#'. Nor can
        // it contain blanks, as the second part would be refused as an extra word.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::string timeWord, file, extra;
        if (!(words >> timeWord)) continue;
        auto failLine = [&](const std::string& why) {
            return fail(label + ":" + std::to_string(number) + ": " + why);
        };
        if (!(words >> file)) return failLine("expected TIME FILE.wav");
        if (words >> extra) return failLine("unexpected '" + extra + "' after the file");
        char* end = nullptr;
        const double time = std::strtod(timeWord.c_str(), &end);
        // The time has to fill its whole word: "1.0x" stops at 'x' and is refused, as are NaN,
        // infinity and negative numbers.
        if (end == timeWord.c_str() || *end != '\0' || !std::isfinite(time) || time < 0)
            return failLine("'" + timeWord + "' is not a time in seconds (0 or more)");
        if (time < previous) {
            std::ostringstream why;
            why << "time " << time << " is before the previous line's time " << previous;
            return failLine(why.str());
        }
        previous = time;
        const fs::path path =
            fs::path(file).is_absolute() ? fs::path(file) : script.parent_path() / file;
        const Result<std::shared_ptr<const AudioClip>> decoded = decodeAudioFile(path);
        if (!decoded) return failLine("cannot read " + file + ": " + decoded.error());
        const std::shared_ptr<const AudioClip>& clip = *decoded;
        MicScriptLine line;
        line.time = time;
        line.file = file;
        line.sampleRate = clip->sampleRate();
        const int channels = clip->channels();
        const std::span<const float> data = clip->data();
        line.samples.resize(size_t(clip->samples()));
        // The samples of all channels are interleaved, so in stereo frame 2 is data[4] and
        // data[5]. Taking the mean rather than the sum keeps the mix within the range of its
        // channels.
        for (size_t i = 0; i < line.samples.size(); ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += data[i * size_t(channels) + size_t(c)];
            line.samples[i] = sum / float(channels);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// The room at one sample rate: each line's samples and the sample at which it begins.
struct RoomAtRate {
    // Start and samples are both counted at this rate, with sample 0 at the start of the room's
    // clock, not of a recording.
    std::vector<std::pair<std::int64_t, std::vector<float>>> sounds;
};

// Shared by the RoomMic, which moves the clock, and its captures, which hold it as const and only
// read it.
struct Room {
    std::vector<MicScriptLine> lines;
    double clock = 0;  // seconds of real time since the start
    std::map<int, std::shared_ptr<const RoomAtRate>> byRate;
};

class RoomCapture final : public MicCapture {
public:
    // next_ starts at the room's present time, so a recording opened at 2 s and 16000 Hz begins
    // with sample 32000 and never hears what came before.
    RoomCapture(std::shared_ptr<const Room> room, std::shared_ptr<const RoomAtRate> sounds,
                int rate)
        : room_(std::move(room)),
          sounds_(std::move(sounds)),
          rate_(rate),
          next_(std::llround(room_->clock * rate)) {}

    // Ignores the seconds passed in and follows the room's clock, so advance() has to run first in
    // the frame. Rounding the total time, not each frame's share, keeps errors from adding up: at
    // 16000 Hz, going from 1.0 s to 1.02 s delivers samples 16000 to 16319.
    void pull(double, std::vector<float>& out) override {
        const std::int64_t due = std::llround(room_->clock * rate_);
        for (; next_ < due; ++next_) {
            float sum = 0;
            for (const auto& [start, samples] : sounds_->sounds) {
                // Negative before the sound begins and past its size once it is over; in both
                // cases it adds nothing. Overlapping sounds are summed without a limit here;
                // Microphone::beginFrame clamps the result.
                const std::int64_t at = next_ - start;
                if (at >= 0 && at < std::int64_t(samples.size())) sum += samples[size_t(at)];
            }
            out.push_back(sum);
        }
    }

private:
    // Has to stay declared before next_, whose initialiser reads the clock through it.
    std::shared_ptr<const Room> room_;
    std::shared_ptr<const RoomAtRate> sounds_;
    int rate_;
    std::int64_t next_;
};

class RoomMic final : public MicBackend {
public:
    RoomMic(std::string name, std::vector<MicScriptLine> lines)
        : name_(std::move(name)), room_(std::make_shared<Room>()) {
        room_->lines = std::move(lines);
    }

    std::vector<std::string> devices() override { return {name_}; }

    // Runs even when nothing is recording, which is how unheard sounds are lost.
    void advance(double seconds) override { room_->clock += seconds; }

    // The device name is not looked at, as there is only one room. Resampling happens at the first
    // open for each rate; later recordings at that rate share the result. A line at 1.5 s opened
    // at 16000 Hz starts at sample 24000.
    Result<std::unique_ptr<MicCapture>> open(const std::string&, int sampleRate) override {
        auto& cached = room_->byRate[sampleRate];
        if (!cached) {
            auto sounds = std::make_shared<RoomAtRate>();
            for (const MicScriptLine& line : room_->lines)
                sounds->sounds.emplace_back(std::llround(line.time * sampleRate),
                                            resample(line.samples, line.sampleRate, sampleRate));
            cached = std::move(sounds);
        }
        return std::make_unique<RoomCapture>(room_, cached, sampleRate);
    }

private:
    std::string name_;
    std::shared_ptr<Room> room_;
};

}  // namespace

std::unique_ptr<MicBackend> makeRoomMic(std::string deviceName, std::vector<MicScriptLine> lines) {
    return std::make_unique<RoomMic>(std::move(deviceName), std::move(lines));
}

}  // namespace samerti
