// What the sound service costs a frame: 32 playing sources (positional, some looping, some with
// one-shots), a moving listener, with the silent back end and, when a device opens, OpenAL's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/audio/Register.h"
#include "engine/scene/World.h"

namespace samerti {
namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone.
std::string toneWav(double seconds, int rate) {
    // The fraction is dropped: 4 seconds at 22050 Hz give 88200 samples, so 176400 bytes of data
    // at two bytes each.
    const auto samples = std::uint32_t(seconds * rate);
    std::string wav = "RIFF";
    // Appends the low `bytes` bytes of `v`, lowest first, as WAV wants its numbers whatever the
    // host's byte order.
    auto put = [&wav](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(char((v >> (8 * i)) & 0xFF));
    };
    // The RIFF size counts what follows this field: 36 bytes of remaining header plus the samples,
    // 176436 for the four-second tone.
    put(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(std::uint32_t(rate), 4);
    put(std::uint32_t(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    // A negative sample keeps its two's complement bits through the mask: -1000 is written as
    // 0xFC18.
    for (std::uint32_t i = 0; i < samples; ++i)
        put(std::uint32_t(std::int16_t(1000 * std::sin(i * 0.05))) & 0xFFFF, 2);
    return wav;
}

class Scene {
public:
    explicit Scene(const char* backend)
        : folder_(std::filesystem::temp_directory_path() / "samerti-audio-bench"),
          world_({.assetFolder = folder_}) {
        // Both files must be on disk before the loads below, which find them through the world's
        // asset folder.
        std::filesystem::create_directories(folder_ / "sounds");
        std::ofstream(folder_ / "sounds/long.wav", std::ios::binary) << toneWav(4, 22050);
        std::ofstream(folder_ / "sounds/short.wav", std::ios::binary) << toneWav(0.3, 22050);
        registerAudioTypes();
        audio_ = &world_.addService<Audio>(backend);
        const auto longClip = world_.assets().load<AudioClip>("sounds/long.wav").value();
        short_ = world_.assets().load<AudioClip>("sounds/short.wav").value();
        camera_ = &world_.create("Kamera");
        camera_->add<Listener>();
        for (int i = 0; i < 32; ++i) {
            AudioSource& s = world_.create("Sumber" + std::to_string(i)).add<AudioSource>();
            // A grid of eight columns and four rows, 3 units apart: source 13 stands in column 5,
            // row 1, at (15, 0, 3).
            s.transform().setPosition({float(i % 8) * 3, 0, float(i / 8) * 3});
            s.clip = longClip;
            s.loop = i % 2 == 0;
            // Every fourth source (3, 7, ... 31) is not positional; these are all odd, so none of
            // them loops.
            s.spatialBlend = i % 4 == 3 ? 0.0f : 1.0f;
            s.play();
            sources_.push_back(&s);
        }
    }
    ~Scene() { std::filesystem::remove_all(folder_); }

    void frame() {
        ++frames_;
        camera_->transform().setPosition({std::sin(frames_ * 0.01f) * 10, 1.6f, 5});
        camera_->transform().rotate({0, 1, 0});
        // One source is visited a frame, so each comes round every 32 frames. One-shots fall on
        // multiples of 4, which are all looping, positional sources; a clip that ended stays
        // silent until its source's next visit.
        AudioSource& s = *sources_[size_t(frames_ % 32)];
        if (frames_ % 4 == 0) s.playOneShot(short_, 0.5f);  // footsteps, screams
        if (!s.isPlaying()) s.play();
        world_.runFrame(1.0f / 60);
    }
    [[nodiscard]] Audio& audio() { return *audio_; }

private:
    // Declared before `world_` because members are initialised in this order and the world is
    // given this path.
    std::filesystem::path folder_;
    World world_;
    Audio* audio_ = nullptr;
    SceneObject* camera_ = nullptr;
    Asset<AudioClip> short_;
    std::vector<AudioSource*> sources_;
    int frames_ = 0;
};

void runFrames(benchmark::State& state, const char* backend) {
    Scene scene(backend);
    // Without this check, a run that fell back to another back end would be reported under the
    // requested one's name.
    if (scene.audio().backend() != backend) {
        state.SkipWithError("no sound device");
        return;
    }
    for (auto _ : state) scene.frame();
    state.counters["sounds"] = scene.audio().soundCount();
}

void BM_Frame32SourcesSilent(benchmark::State& state) { runFrames(state, "silent"); }
void BM_Frame32SourcesOpenAl(benchmark::State& state) { runFrames(state, "openal"); }

BENCHMARK(BM_Frame32SourcesSilent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame32SourcesOpenAl)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace samerti
