// Decoding clips: every WAV sample format, OGG Vorbis, and files that cannot be read.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Register.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Reads the string's bytes in place. On failure it returns null and sets `error`; on success
// `error` is left as it was.
std::shared_ptr<const AudioClip> decode(const std::string& bytes, std::string& error) {
    Result<std::shared_ptr<const AudioClip>> clip =
        decodeAudio(std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (!clip) {
        error = clip.error();
        return nullptr;
    }
    return *clip;
}

struct WavCase {
    const char* name;
    WavFormat format;
    bool extensible;
    float tolerance;  // the format's quantisation step
};

// Writes the same samples in each format and expects them back within that format's tolerance.
class WavFormats : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavFormats, DecodeToTheSamplesWritten) {
    const WavCase& c = GetParam();
    // Stereo, three frames, both signs and the extremes.
    const std::vector<float> written = {0.0f, -1.0f, 0.5f, -0.25f, 0.999f, 0.125f};
    std::string error;
    const auto clip = decode(makeWav(written, 2, 22050, c.format, c.extensible), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    // samples() counts per channel, so six values in stereo make 3, while data() holds all six
    // interleaved.
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_DOUBLE_EQ(clip->length(), 3.0 / 22050);
    ASSERT_EQ(clip->data().size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_NEAR(clip->data()[i], written[i], c.tolerance) << "sample " << i;
}

// The integer tolerances up to 24 bits allow two steps: 8-bit samples lie 1/128 apart and may
// differ by 1/64. A tolerance of 0 demands the exact float back. The extensible cases store the
// same samples behind the longer form of the format header.
INSTANTIATE_TEST_SUITE_P(
    AudioClip, WavFormats,
    ::testing::Values(WavCase{"pcm8", WavFormat::Pcm8, false, 1.0f / 64},
                      WavCase{"pcm16", WavFormat::Pcm16, false, 1.0f / 16384},
                      WavCase{"pcm24", WavFormat::Pcm24, false, 1.0f / 4194304},
                      WavCase{"pcm32", WavFormat::Pcm32, false, 1e-6f},
                      WavCase{"float32", WavFormat::Float32, false, 0},
                      WavCase{"float64", WavFormat::Float64, false, 1e-7f},
                      WavCase{"pcm24extensible", WavFormat::Pcm24, true, 1.0f / 4194304},
                      WavCase{"float32extensible", WavFormat::Float32, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClip, OggVorbisKeepsLengthChannelsAndSound) {
    // One second of 440 Hz on the left, 880 Hz on the right.
    const int rate = 16000;
    const auto left = sine(440, rate, 1.0);
    const auto right = sine(880, rate, 1.0);
    std::vector<float> stereo;
    for (size_t i = 0; i < left.size(); ++i) {
        stereo.push_back(left[i]);
        stereo.push_back(right[i]);
    }
    std::string error;
    const auto clip = decode(makeOgg(stereo, 2, rate), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), rate);
    EXPECT_EQ(clip->samples(), rate);  // Vorbis keeps the exact sample count
    EXPECT_DOUBLE_EQ(clip->length(), 1.0);
    // Lossy, but each channel must still be its own tone: compare away from the edges.
    double errorLeft = 0, errorRight = 0, swapped = 0;
    // Covers 12000 of the 16000 frames, which is why the sums are divided by 12000 to give a mean
    // error per sample.
    for (size_t i = 2000; i < 14000; ++i) {
        errorLeft += std::abs(clip->data()[2 * i] - left[i]);
        errorRight += std::abs(clip->data()[2 * i + 1] - right[i]);
        // Compares the decoded left channel with the right tone. A decoder that swapped the
        // channels would make this small, so it has to stay large.
        swapped += std::abs(clip->data()[2 * i] - right[i]);
    }
    EXPECT_LT(errorLeft / 12000, 0.02);
    EXPECT_LT(errorRight / 12000, 0.02);
    EXPECT_GT(swapped / 12000, 0.2);
}

// `reason` is only a part of the expected message, so the wording around it may change.
struct BadCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, SayWhyTheyCannotBeRead) {
    std::string error;
    EXPECT_FALSE(decode(GetParam().bytes, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Builds a valid 16-bit file, then overwrites the format tag at byte 20 and the bits per sample at
// byte 34. Both fields are 16-bit little-endian, so writing the low byte is enough for values this
// small. The rest of the header still describes 16-bit samples.
std::string wavWithFormat(int format, int bits) {
    std::string wav = makeWav({0.0f, 0.1f}, 1, 8000, WavFormat::Pcm16);
    wav[20] = char(format);
    wav[34] = char(bits);
    return wav;
}

// Cuts the file just before its data chunk, leaving a complete format chunk with no samples after
// it.
std::string wavWithoutData() {
    std::string wav = makeWav({0.0f}, 1, 8000, WavFormat::Pcm16);
    return wav.substr(0, wav.find("data"));
}

// The cases fail at different depths. Text and empty input are not recognised at all, while the
// ADPCM and 12-bit files are recognised as WAV and refused by their format fields. The last one
// starts with the real OGG marker, so it gets as far as the OGG decoder, whose messages begin with
// "OGG:".
INSTANTIATE_TEST_SUITE_P(
    AudioClip, BadFiles,
    ::testing::Values(
        BadCase{"text", "just some words in a file", "not a WAV or OGG Vorbis file"},
        BadCase{"empty", "", "not a WAV or OGG Vorbis file"},
        BadCase{"riffNotWave", std::string("RIFF\x04\x00\x00\x00AVI ", 12), "no WAVE header"},
        BadCase{"adpcm", wavWithFormat(2, 4), "format 2 is not supported"},
        BadCase{"twelveBit", wavWithFormat(1, 12), "12-bit PCM samples are not supported"},
        BadCase{"noData", wavWithoutData(), "no data chunk"},
        BadCase{"oggGarbage", std::string("OggS") + std::string(200, 'x'), "OGG:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClip, TruncatedWavKeepsTheWholeSamplesThatArrived) {
    std::string wav = makeWav({0.5f, -0.5f, 0.25f}, 1, 8000, WavFormat::Pcm16);
    // Three 16-bit samples take 6 bytes; 5 remain, enough for two whole ones. The header still
    // announces all three, so the decoder has to go by the bytes present.
    wav.pop_back();  // half of the last sample is missing
    std::string error;
    const auto clip = decode(wav, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 2);
}

// Goes through a world's asset loader where the tests above call the decoder directly, so paths
// and error prefixes are covered too. The folder is declared first because the world is built on
// its root.
class ClipAssets : public ::testing::Test {
protected:
    void SetUp() override { registerAudioTypes(); }
    TempFolder folder;
    World world{{.assetFolder = folder.root()}};
    Audio& audio = world.addService<Audio>();
};

TEST_F(ClipAssets, LoadThroughTheAssetFolder) {
    folder.write("sounds/langkah.wav", silentWav(4410, 44100));
    folder.write("sounds/jerit.ogg", makeOgg(sine(300, 22050, 0.5), 1, 22050));
    const Result<Asset<AudioClip>> step = world.assets().load<AudioClip>("sounds/langkah.wav");
    ASSERT_TRUE(step) << step.error();
    // 4410 samples at 44100 per second make 0.1 s.
    EXPECT_DOUBLE_EQ((*step)->length(), 0.1);
    const Result<Asset<AudioClip>> scream = world.assets().load<AudioClip>("sounds/jerit.ogg");
    ASSERT_TRUE(scream) << scream.error();
    EXPECT_DOUBLE_EQ((*scream)->length(), 0.5);
}

TEST_F(ClipAssets, ErrorsNameTheFileAndTheReason) {
    // The RIFF and WAVE markers are right, so the file passes as a WAV and fails only when no
    // format chunk is found.
    folder.write("sounds/rusak.wav", "RIFF????WAVEjunk");
    const Result<Asset<AudioClip>> broken = world.assets().load<AudioClip>("sounds/rusak.wav");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "asset sounds/rusak.wav: WAV: no fmt chunk");
    const Result<Asset<AudioClip>> missing = world.assets().load<AudioClip>("sounds/hilang.ogg");
    ASSERT_FALSE(missing);
    // The file is not there to decode, so the message has the asset's path but no "WAV:" or "OGG:"
    // part.
    EXPECT_EQ(missing.error(), "asset sounds/hilang.ogg: no such file");
}

TEST_F(ClipAssets, SceneWithABrokenClipFailsToLoadNamingIt) {
    folder.write("sounds/rusak.ogg", "OggS but nothing after it");
    folder.write("scenes/rumah.json", R"({"objects": [{"name": "Pintu", "components": [
        {"type": "AudioSource", "clip": "sounds/rusak.ogg", "volume": 0.5}]}]})");
    // Has to exist before the load, since loadNow returns only false and the reason goes to the
    // log.
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("rumah"));
    EXPECT_TRUE(log.contains("sounds/rusak.ogg", LogLevel::Error));
    EXPECT_TRUE(log.contains("OGG:", LogLevel::Error));
    // The load fails as a whole: the object is not left behind without its clip.
    EXPECT_EQ(world.find("Pintu"), nullptr);
}

}  // namespace
}  // namespace samerti::test
