// Microphone capture: frames cut in recording order across the end of the looping buffer, the
// 16-bit conversion, voice gating, restarts with new settings, and a capture routine that
// belongs to its own recording.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "game/speech/VoiceProcessor.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

class Capture : public ::testing::Test {
protected:
    VoiceProcessor& withSound(const std::vector<float>& samples, int rate = 16000) {
        const auto file = dir.write("suara.wav", makeWav(samples, 1, rate, WavFormat::Float32));
        world.addService<Microphone>("file", file);
        VoiceProcessor& vp = world.create("mic").add<VoiceProcessor>();
        vp.OnFrameCaptured.subscribe([this](const AudioFramePtr& f) { frames.push_back(*f); });
        vp.OnRecordingStop.subscribe([this] { ++stops; });
        vp.OnRecordingStart.subscribe([this] { ++starts; });
        return vp;
    }
    void run(double seconds, float dt = 1.0f / 60) {
        for (int i = 0; i < int(std::lround(seconds / dt)); ++i) world.runFrame(dt);
    }

    TempFolder dir;
    World world{{.assetFolder = dir.root()}};
    std::vector<AudioFrame> frames;
    int stops = 0;
    int starts = 0;
};

TEST_F(Capture, CutsFramesInRecordingOrderAcrossTheEndOfTheBuffer) {
    std::vector<float> ramp(40000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 20000) / 40000.0f;
    VoiceProcessor& vp = withSound(ramp);
    vp.StartRecording(16000, 512);
    run(1.5);
    // 1.5 s is 24000 samples: 46 whole frames, the 32nd straddling the end of the 16000-sample
    // buffer (its last 128 samples, then its first 384).
    ASSERT_EQ(frames.size(), 46u);
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(frames[f].size(), 512u);
        for (size_t i = 0; i < 512; ++i) {
            const size_t at = f * 512 + i;
            ASSERT_EQ(frames[f][i], std::int16_t(std::floor(double(ramp[at]) * 32767.0)))
                << "frame " << f << " sample " << i;
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(vp.IsRecording());
}

TEST_F(Capture, ConvertsToTheLargestSixteenBitValueNotAboveSampleTimes32767) {
    struct Case {
        float sample;
        std::int16_t expected;
    };
    const Case cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16383},  {-0.5f, -16384},
                          {0.0f, 0},     {0.25f, 8191},   {-0.00001f, -1}};
    std::vector<float> samples(2048, 0.0f);
    for (size_t i = 0; i < std::size(cases); ++i) samples[i] = cases[i].sample;
    VoiceProcessor& vp = withSound(samples);
    vp.StartRecording(16000, 512);
    run(0.1);
    ASSERT_FALSE(frames.empty());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(frames[0][i], cases[i].expected) << cases[i].sample;
}

TEST_F(Capture, AutoDetectPublishesVoiceAndTellsOnceWhenItHasEnded) {
    // 0.32 s of voice (10 frames), then 2 s of quiet.
    std::vector<float> sound(size_t(16000 * 2.32), 0.0f);
    for (size_t i = 0; i < 5120; ++i) sound[i] = 0.3f * float(std::sin(double(i) * 0.2));
    VoiceProcessor& vp = withSound(sound);
    vp.StartRecording(16000, 512, true);
    run(0.6);
    // Quiet frames within the silence timer are converted but not published.
    EXPECT_EQ(frames.size(), 10u);
    EXPECT_EQ(stops, 0);
    run(1.0);
    EXPECT_EQ(stops, 1);
    run(0.5);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(frames.size(), 10u);
    vp.StopRecording();
    run(0.1);
    EXPECT_EQ(stops, 2);  // the end sequence
}

TEST_F(Capture, ARecordingWithOtherSettingsRestartsAfterTheOldRoutineHasEnded) {
    VoiceProcessor& vp = withSound(std::vector<float>(16000 * 3, 0.1f));
    int restarts = 0;
    vp.StartRecording(16000, 512);
    run(0.5);
    const size_t before = frames.size();
    vp.RestartRecording.subscribe([&] { ++restarts; });
    // The same settings change nothing.
    vp.StartRecording(16000, 512);
    EXPECT_TRUE(vp.IsRecording());
    vp.StartRecording(8000, 256);
    run(0.02);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(vp.IsRecording());
    EXPECT_EQ(vp.SampleRate, 8000);
    EXPECT_EQ(vp.FrameLength, 256);
    run(0.5);
    ASSERT_GT(frames.size(), before);
    EXPECT_EQ(frames.back().size(), 256u);
    // Each restart runs once: a later stop does not restart again.
    vp.StopRecording();
    run(0.1);
    EXPECT_FALSE(vp.IsRecording());
    EXPECT_EQ(stops, 2);
}

TEST_F(Capture, ARoutineOfAnEndedRecordingStopsEvenWhenANewOneHasBegun) {
    std::vector<float> ramp(16000 * 2);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 80000.0f;
    VoiceProcessor& vp = withSound(ramp);
    vp.StartRecording(16000, 512);
    run(0.5);
    // Stopped and started again before the old routine's next step.
    vp.StopRecording();
    vp.StartRecording(16000, 512);
    const size_t before = frames.size();
    run(0.5);
    EXPECT_EQ(stops, 1);  // the old routine's end sequence, once
    EXPECT_EQ(starts, 2);
    // One routine reads the new recording: 0.5 s gives 15 frames, not twice as many.
    EXPECT_EQ(frames.size() - before, 15u);
}

TEST_F(Capture, DeviceListAndWithoutAMicrophoneNothingRecords) {
    world.addService<Microphone>("none");
    VoiceProcessor& vp = world.create("mic").add<VoiceProcessor>();
    vp.OnRecordingStop.subscribe([this] { ++stops; });
    EXPECT_TRUE(vp.Devices.empty());
    EXPECT_EQ(vp.CurrentDeviceIndex, -1);
    EXPECT_EQ(vp.CurrentDeviceName(), "");
    vp.StartRecording(16000, 512);
    EXPECT_FALSE(vp.IsRecording());
    run(0.1);
    EXPECT_EQ(stops, 1);  // the routine found nothing recording and ended at once
    vp.ChangeDevice(3);   // outside the list: nothing
    EXPECT_EQ(vp.CurrentDeviceIndex, -1);
}

}  // namespace
}  // namespace samerti::test
