// The microphone: the WAV-file device paced by the clock, the looping buffer and its wrap-around,
// resampling, and the ways a recording does not start.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// OpenAL Soft reads its driver list once: its null driver has no capture device, so the OpenAL
// back end meets "no microphone" on every machine (a caller's own choice is kept).
const bool nullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// Sample i of the speech file is i / 100000: every sample says where it came from.
std::vector<float> ramp(int count) {
    std::vector<float> s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) s[size_t(i)] = float(i) / 100000;
    return s;
}

class FileMicrophone : public ::testing::Test {
protected:
    Microphone& withFile(const std::vector<float>& samples, int rate) {
        const auto file = folder.write("suara.wav", makeWav(samples, 1, rate, WavFormat::Float32));
        return world.addService<Microphone>("file", file);
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) world.runFrame(dt);
    }

    TempFolder folder;
    World world{{.assetFolder = folder.root()}};
};

TEST_F(FileMicrophone, IsOneDeviceNamedAfterTheFile) {
    Microphone& mic = withFile(ramp(100), 16000);
    EXPECT_EQ(mic.backend(), "file");
    EXPECT_EQ(mic.devices(), std::vector<std::string>{"file suara.wav"});
    EXPECT_GT(mic.start("file suara.wav", true, 1, 16000), 0u);
    EXPECT_TRUE(mic.isRecording(""));  // "" is the default device: the same one
    EXPECT_EQ(mic.sampleCount(""), 16000);
}

struct PacingCase {
    const char* name;
    float dt;
    int frames;
};

class Pacing : public FileMicrophone, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(Pacing, SamplesArriveAsRealTimePasses) {
    const PacingCase& c = GetParam();
    Microphone& mic = withFile(ramp(100000), 16000);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    EXPECT_EQ(mic.position(""), 0);
    double elapsed = 0;
    std::vector<float> got(1);
    for (int i = 0; i < c.frames; ++i) {
        world.runFrame(c.dt);
        elapsed += double(c.dt);
        const long long written = std::llround(elapsed * 16000);
        ASSERT_EQ(mic.position(""), int(written % 16000)) << "frame " << i + 1;
        // The newest sample is the file's sample written - 1.
        ASSERT_TRUE(mic.getData("", got, mic.position("") - 1));
        ASSERT_FLOAT_EQ(got[0], float(written - 1) / 100000) << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Microphone, Pacing,
                         ::testing::Values(PacingCase{"fiftyHz", 0.02f, 100},
                                           PacingCase{"sixtyHz", 1.0f / 60, 130},
                                           PacingCase{"slowFrames", 0.35f, 7},
                                           PacingCase{"stall", 1.7f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMicrophone, RecordingGoesOnWhileTheGameIsPaused) {
    Microphone& mic = withFile(ramp(40000), 16000);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    world.time().setTimeScale(0);
    frames(10);
    EXPECT_EQ(mic.position(""), 3200);
}

TEST_F(FileMicrophone, WrapsAtTheEndOfTheLoop) {
    Microphone& mic = withFile(ramp(40000), 16000);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    // 31 frames of 512 samples leave the reader at 15872; let the writer pass the end.
    frames(52);  // 16640 samples written
    EXPECT_EQ(mic.position(""), 640);
    // The 32nd frame: the last 128 samples of the buffer, then its first 384.
    std::vector<float> frame(512);
    ASSERT_TRUE(mic.getData("", frame, 15872));
    for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(frame[size_t(i)], float(15872 + i) / 100000) << i;
    // Behind the writer the buffer holds the second before it: 640..15999 from the first pass,
    // 0..639 overwritten by the second.
    std::vector<float> all(16000);
    ASSERT_TRUE(mic.getData("", all, 0));
    EXPECT_FLOAT_EQ(all[0], 16000.0f / 100000);
    EXPECT_FLOAT_EQ(all[639], 16639.0f / 100000);
    EXPECT_FLOAT_EQ(all[640], 640.0f / 100000);
    // Offsets are taken modulo the length, negative ones too.
    std::vector<float> one(1);
    ASSERT_TRUE(mic.getData("", one, -1));
    EXPECT_FLOAT_EQ(one[0], 15999.0f / 100000);
    ASSERT_TRUE(mic.getData("", one, 16000 + 5));
    EXPECT_FLOAT_EQ(one[0], 16005.0f / 100000);
}

TEST_F(FileMicrophone, SilenceAfterTheFileEnds) {
    Microphone& mic = withFile(std::vector<float>(800, 0.5f), 16000);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    frames(5);  // 1600 samples: 800 of the file, then 800 of silence
    std::vector<float> got(1600);
    ASSERT_TRUE(mic.getData("", got, 0));
    EXPECT_FLOAT_EQ(got[799], 0.5f);
    EXPECT_EQ(got[800], 0);
    EXPECT_EQ(got[1599], 0);
    EXPECT_TRUE(mic.isRecording(""));
}

TEST_F(FileMicrophone, WithoutLoopTheRecordingEndsWhenFull) {
    Microphone& mic = withFile(ramp(40000), 16000);
    ASSERT_GT(mic.start("", false, 1, 16000), 0u);
    frames(60);
    EXPECT_FALSE(mic.isRecording(""));
    std::vector<float> last(1);
    ASSERT_TRUE(mic.getData("", last, 15999));  // what it recorded stays
    EXPECT_FLOAT_EQ(last[0], 15999.0f / 100000);
}

TEST_F(FileMicrophone, EndDropsTheRecordingAndANewOneGetsANewNumber) {
    Microphone& mic = withFile(ramp(40000), 16000);
    const std::uint64_t first = mic.start("", true, 1, 16000);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(mic.recording(""), first);
    frames(3);
    mic.end("");
    EXPECT_FALSE(mic.isRecording(""));
    EXPECT_EQ(mic.recording(""), 0u);
    EXPECT_EQ(mic.position(""), 0);
    std::vector<float> out(4, 9.0f);
    EXPECT_FALSE(mic.getData("", out, 0));
    EXPECT_EQ(out[0], 9.0f);
    mic.end("");  // ending twice changes nothing

    const std::uint64_t second = mic.start("", true, 2, 16000);
    EXPECT_GT(second, first);
    EXPECT_EQ(mic.sampleCount(""), 32000);
    frames(1);  // a new recording starts from the file's beginning again
    std::vector<float> start(1);
    ASSERT_TRUE(mic.getData("", start, 1));
    EXPECT_FLOAT_EQ(start[0], 1.0f / 100000);
}

TEST_F(FileMicrophone, AFileAtAnotherRateIsResampledToTheRecording) {
    // Two seconds of 300 Hz at 22050 samples per second, recorded at 16000.
    Microphone& mic = withFile(sine(300, 22050, 2.0), 22050);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    frames(25);  // half a second
    EXPECT_EQ(mic.position(""), 8000);
    std::vector<float> got(8000);
    ASSERT_TRUE(mic.getData("", got, 0));
    const auto expected = sine(300, 16000, 0.5);
    for (size_t i = 100; i < 8000; i += 97)
        ASSERT_NEAR(got[i], expected[i], 0.01) << "sample " << i;
}

struct ResampleCase {
    const char* name;
    int from, to;
    double hz;
};

class Resampling : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resampling, KeepsATone) {
    const ResampleCase& c = GetParam();
    const auto out = resample(sine(c.hz, c.from, 1.0), c.from, c.to);
    ASSERT_EQ(out.size(), size_t(c.to));
    const auto expected = sine(c.hz, c.to, 1.0);
    double worst = 0;
    for (size_t i = size_t(c.to / 20); i < size_t(c.to - c.to / 20); ++i)
        worst = std::max(worst, double(std::abs(out[i] - expected[i])));
    EXPECT_LT(worst, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Microphone, Resampling,
                         ::testing::Values(ResampleCase{"down48k", 48000, 16000, 1000},
                                           ResampleCase{"down44k", 44100, 16000, 3000},
                                           ResampleCase{"down22k", 22050, 16000, 440},
                                           ResampleCase{"up8k", 8000, 16000, 700},
                                           ResampleCase{"same", 16000, 16000, 1234}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, RemovesWhatTheNewRateCannotHold) {
    // 7 kHz does not exist at 8000 samples per second; kept, it would fold back to 1 kHz.
    const auto out = resample(sine(7000, 48000, 1.0), 48000, 8000);
    double energy = 0;
    for (size_t i = 400; i < 7600; ++i) energy += double(out[i]) * out[i];
    EXPECT_LT(std::sqrt(energy / 7200), 0.005);  // the tone had an RMS of 0.35
}

TEST(Resample, KeepsAConstantConstantToTheEdges) {
    const auto out = resample(std::vector<float>(1000, 0.25f), 44100, 16000);
    ASSERT_EQ(out.size(), 362u);
    for (float f : out) ASSERT_NEAR(f, 0.25f, 1e-6);
}

TEST_F(FileMicrophone, NotANumberIsSilenceAndLoudSamplesStopAtFullScale) {
    const float inf = std::numeric_limits<float>::infinity();
    Microphone& mic = withFile({std::nanf(""), inf, -inf, 2.0f, -3.0f, 0.5f}, 16000);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    frames(1);
    std::vector<float> got(6);
    ASSERT_TRUE(mic.getData("", got, 0));
    EXPECT_EQ(got, (std::vector<float>{0, 1, -1, 1, -1, 0.5f}));
}

TEST(NoMicrophone, AFileAtARateNoRecordingCanComeFromIsRefused) {
    TempFolder folder;
    for (int rate : {1, 7999, 1000000}) {
        SCOPED_TRACE(rate);
        const auto file = folder.write("pelan.wav", silentWav(16, rate));
        LogCapture log;
        World world;
        Microphone& mic = world.addService<Microphone>("file", file);
        EXPECT_EQ(mic.backend(), "none");
        EXPECT_TRUE(log.contains("its sample rate is " + std::to_string(rate) +
                                     " Hz (8000 to 192000 Hz); there is no microphone",
                                 LogLevel::Error));
        EXPECT_EQ(mic.start("", true, 1, 16000), 0u);
    }
    EXPECT_TRUE(resample(std::vector<float>(100, 0.5f), 1, 16000).empty());
}

TEST(NoMicrophone, StartFailsWithOneLogLine) {
    ASSERT_TRUE(nullDriver);
    struct Case {
        const char* backend;
        const char* said;
    } cases[] = {
        {"none", "microphone: there is no microphone; recording does not start"},
        {"openal", "microphone: no microphone found; recitation cannot listen"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        World world;
        Microphone& mic = world.addService<Microphone>(c.backend);
        EXPECT_EQ(mic.backend(), c.backend);
        if (!mic.devices().empty()) continue;  // a caller chose a real OpenAL driver
        EXPECT_EQ(mic.start("", true, 1, 16000), 0u);
        EXPECT_EQ(mic.start("", true, 1, 16000), 0u);  // said once, not at every attempt
        world.runFrame(0.02f);
        EXPECT_FALSE(mic.isRecording(""));
        EXPECT_EQ(mic.position(""), 0);
        EXPECT_EQ(log.lines().size(), 1u) << c.backend;
        EXPECT_TRUE(log.contains(c.said)) << c.backend;
    }
}

TEST(NoMicrophone, BadFileAndBadRequestsAreNamed) {
    TempFolder folder;
    const auto broken = folder.write("rusak.wav", "RIFF----WAVEfmt ");
    LogCapture log;
    World world;
    Microphone& none = world.addService<Microphone>("file", broken);
    EXPECT_EQ(none.backend(), "none");
    EXPECT_TRUE(
        log.contains("microphone: cannot read " + broken.string() + ": WAV: ", LogLevel::Error));

    World other;
    const auto good = folder.write("suara.wav", silentWav(100, 16000));
    Microphone& mic = other.addService<Microphone>("file", good);
    log.clear();
    EXPECT_EQ(mic.start("Headset USB", true, 1, 16000), 0u);
    EXPECT_TRUE(log.contains("microphone: no device named 'Headset USB'", LogLevel::Warning));
    EXPECT_EQ(mic.start("", true, 0, 16000), 0u);
    EXPECT_TRUE(log.contains("microphone: cannot record 0 s at 16000 Hz"));
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace samerti::test
