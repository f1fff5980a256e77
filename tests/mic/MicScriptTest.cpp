// The microphone script: a room that hears each file from its time on, whether or not anything
// records, files that overlap heard together, and scripts with mistakes refused with their line.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/mic/MicScript.h"
#include "engine/mic/Microphone.h"
#include "engine/scene/World.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

TEST(MicScript, TheRoomHearsEachFileFromItsTimeWhetherOrNotARecordingRuns) {
    const TempFolder dir;
    dir.write("a.wav", makeWav(std::vector<float>(8000, 0.25f), 1, 16000, WavFormat::Float32));
    dir.write("b.wav",
              makeWav(std::vector<float>(800, 0.5f), 1, 8000, WavFormat::Float32));  // 0.1 s
    const auto script = dir.write("mic.txt", "# a test room\n0.5 a.wav\n\n0.75  b.wav  # over a\n");
    World world({.assetFolder = dir.root()});
    Microphone& mic = world.addService<Microphone>("file", script);
    EXPECT_EQ(mic.devices(), std::vector<std::string>{"room mic.txt"});
    // Nothing records for the first 0.625 s: a's first 0.125 s is lost.
    for (int i = 0; i < 25; ++i) world.runFrame(0.025f);
    ASSERT_GT(mic.start("", true, 1, 16000), 0u);
    for (int i = 0; i < 25; ++i) world.runFrame(0.025f);  // to 1.25 s
    std::vector<float> heard(10000);
    ASSERT_TRUE(mic.getData("", heard, 0));
    // 0.625..0.75: a alone; 0.75..0.85: a and b together; 0.85..1.0: a; 1.0..1.25: silence.
    EXPECT_FLOAT_EQ(heard[0], 0.25f);
    EXPECT_FLOAT_EQ(heard[1999], 0.25f);
    EXPECT_NEAR(heard[2100], 0.75f, 0.02f);
    EXPECT_FLOAT_EQ(heard[4000], 0.25f);
    EXPECT_FLOAT_EQ(heard[5999], 0.25f);
    EXPECT_FLOAT_EQ(heard[6001], 0.0f);
    EXPECT_EQ(mic.position(""), 10000);
}

TEST(MicScript, AScriptWithAMistakeIsRefusedWithItsLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"1 a.wav\n0.5 a.wav\n", "mic.txt:2: time 0.5 is before the previous line's time 1"},
        {"soon a.wav\n", "mic.txt:1: 'soon' is not a time in seconds (0 or more)"},
        {"-1 a.wav\n", "mic.txt:1: '-1' is not a time"},
        {"1\n", "mic.txt:1: expected TIME FILE.wav"},
        {"1 a.wav b.wav\n", "mic.txt:1: unexpected 'b.wav' after the file"},
        {"\n# nothing yet\n2 hilang.wav\n", "mic.txt:3: cannot read hilang.wav: "},
        {"1 .\n", "mic.txt:1: cannot read .: is a folder, not a sound file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TempFolder dir;
        dir.write("a.wav", makeWav(std::vector<float>(100, 0.1f), 1, 16000, WavFormat::Float32));
        const auto file = dir.write("mic.txt", c.script);
        const Result<std::vector<MicScriptLine>> loaded = loadMicScript(file);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
        // The host's microphone says so once and has no device.
        LogCapture log;
        World world({.assetFolder = dir.root()});
        Microphone& mic = world.addService<Microphone>("file", file);
        EXPECT_TRUE(mic.devices().empty());
        EXPECT_TRUE(log.contains(c.error, LogLevel::Error));
    }
}

}  // namespace
}  // namespace samerti::test
