// The Audio service with the silent back end: timing, one-shots, pause, volume, distance, and
// sources that come and go with their objects and scenes.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/audio/Register.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Member order matters: the world is built on the folder's root and the audio service lives in the
// world, so the folder comes first and is removed last. GoogleTest builds the fixture anew for
// each test, so no sound or file carries over. SetUp runs after the members exist, so the types
// are registered once the service is already there.
class Sounds : public ::testing::Test {
protected:
    void SetUp() override { registerAudioTypes(); }

    // A silent clip of exactly `seconds` at 8000 samples per second.
    Asset<AudioClip> clip(double seconds) {
        // to_string writes six decimals, so clip(0.5) makes sounds/0.500000.wav. Tests below spell
        // out such paths, and changing the format here would break them.
        const std::string path = "sounds/" + std::to_string(seconds) + ".wav";
        // Rounds instead of truncating, so a product just under a whole number does not lose a
        // sample.
        folder.write(path, silentWav(int(std::lround(seconds * 8000)), 8000));
        Result<Asset<AudioClip>> a = world.assets().load<AudioClip>(path);
        // EXPECT lets the helper carry on after a failed load, so the empty asset is returned to
        // keep the dereference from running on an error.
        EXPECT_TRUE(a) << a.error();
        return a ? *a : Asset<AudioClip>();
    }
    AudioSource& source(const char* name = "Sumber") {
        AudioSource& s = world.create(name).add<AudioSource>();
        return s;
    }
    // Runs frames until `done` holds or `limit` seconds of real time have passed; returns the
    // real time that passed.
    template <class F>
    double runUntil(F done, float dt = 0.02f, double limit = 10) {
        // Measured in unscaled time, so the loop still ends when a test sets the time scale to
        // zero. The condition is checked before the first frame, so one that already holds returns
        // 0. Otherwise the result is a whole number of frames, and a condition that is never met
        // returns about `limit`, which fails the callers' comparisons.
        const double start = world.time().unscaledTime();
        while (!done() && world.time().unscaledTime() - start < limit) world.runFrame(dt);
        return world.time().unscaledTime() - start;
    }

    TempFolder folder;
    World world{{.assetFolder = folder.root()}};
    Audio& audio = world.addService<Audio>("silent");
};

struct TimingCase {
    const char* name;
    double length;  // seconds
    float pitch;
    float dt;  // frame length
};

// Inherits the fixture and adds the parameter interface, so the timing table below runs against
// the same world and helpers as the plain tests.
class PlayTiming : public Sounds, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(PlayTiming, PlaysForExactlyItsLengthOverPitch) {
    const TimingCase& c = GetParam();
    AudioSource& s = source();
    s.clip = clip(c.length);
    s.pitch = c.pitch;
    s.play();
    const double start = world.time().unscaledTime();
    // Pitch changes the speed of playback: 1.0 s at pitch 2 lasts 0.5 s, and 0.3 s at pitch 0.5
    // lasts 0.6 s.
    const double expected = c.length / c.pitch;
    while (s.isPlaying()) {
        world.runFrame(c.dt);
        // Frame lengths are floats, so their sum can land a hair beside the exact end. Half a
        // sample of slack, 0.0000625 s at pitch 1, absorbs that while still pinning the end to one
        // particular frame.
        const double elapsed = world.time().unscaledTime() - start;
        // Playing exactly while less than its length has passed (within half a sample).
        EXPECT_EQ(s.isPlaying(), elapsed < expected - 0.5 / 8000 / c.pitch)
            << "after " << elapsed << " s";
        // Stops the loop if the sound does not end by itself.
        ASSERT_LT(elapsed, expected + 1);
    }
    // A sound can only be seen to end at a frame's end, so the overrun may reach one frame: the
    // 0.01 s clip is seen ending after 0.02 s.
    EXPECT_NEAR(world.time().unscaledTime() - start, expected, c.dt);
    EXPECT_EQ(audio.soundCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Audio, PlayTiming,
                         ::testing::Values(TimingCase{"halfSecond", 0.5, 1, 0.02f},
                                           TimingCase{"sixtyHz", 0.5, 1, 1.0f / 60},
                                           TimingCase{"doublePitch", 1.0, 2, 0.02f},
                                           TimingCase{"halfPitch", 0.3, 0.5f, 0.02f},
                                           TimingCase{"shorterThanAFrame", 0.01, 1, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts a sound from a component's onFrame, in the middle of a frame, where the other tests call
// play() between frames.
TEST_F(Sounds, StartedInsideAFrameItIsHeardFromThatFrame) {
    struct Starter : Component {
        AudioSource* target = nullptr;
        void onFrame() override {
            if (world().time().frameCount() == 3) target->play();
        }
    };
    AudioSource& s = source();
    s.clip = clip(0.1);
    s.object().add<Starter>().target = &s;
    int framesPlaying = 0;
    for (int i = 0; i < 20; ++i) {
        world.runFrame(0.02f);
        // Adds one for each frame that ends with the source playing. Five comes out only if the
        // starting frame uses up none of the clip: the clip stands at 0 after frame 3 and at 0.08
        // s after frame 7, and frame 8 ends it. Were frame 3 counted against the clip, the sum
        // would be 4.
        framesPlaying += s.isPlaying();
    }
    EXPECT_EQ(framesPlaying, 5);  // frames 3 to 7: 0.1 s of 0.02 s frames
}

TEST_F(Sounds, LoopingPlaysUntilStoppedAndWraps) {
    AudioSource& s = source();
    s.clip = clip(0.25);
    s.loop = true;
    s.play();
    for (int i = 0; i < 40; ++i) world.runFrame(0.02f);  // 0.8 s: three times round and more
    EXPECT_TRUE(s.isPlaying());
    // The position wraps and does not keep growing: 0.8 - 3 * 0.25 = 0.05.
    EXPECT_NEAR(s.time(), 0.05, 1e-6);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.soundCount(), 0);
}

// The lengths 0.1, 0.2 and 0.4 s are chosen so that the endings come in a known order and can be
// told apart by the sound count alone.
TEST_F(Sounds, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource& s = source();
    s.clip = clip(0.1);
    const Asset<AudioClip> scream = clip(0.4);
    const Asset<AudioClip> sob = clip(0.2);
    s.playOneShot(scream);
    s.playOneShot(sob, 0.5f);
    s.playOneShot(sob);
    s.play();
    // The source's own clip plus three one-shots; the same sob started twice counts as two sounds.
    EXPECT_EQ(audio.soundCount(), 4);
    runUntil([&] { return audio.soundCount() < 4; });
    EXPECT_EQ(audio.soundCount(), 3);  // the clip ends first, after 0.1 s
    // The count goes from 3 straight to 1, because the two sobs started together and end in the
    // same frame.
    runUntil([&] { return audio.soundCount() < 3; });
    EXPECT_EQ(audio.soundCount(), 1);  // both sobs end together
    EXPECT_TRUE(s.isPlaying());        // the scream still sounds
    const double rest = runUntil([&] { return !s.isPlaying(); });
    // The scream lasts 0.4 s and 0.2 s have gone by, so 0.2 s remain.
    EXPECT_NEAR(rest, 0.2, 1e-6);
}

TEST_F(Sounds, PlayRestartsTheClipAndLeavesOneShots) {
    AudioSource& s = source();
    s.clip = clip(0.2);
    s.playOneShot(clip(0.3));
    s.play();
    for (int i = 0; i < 5; ++i) world.runFrame(0.02f);
    EXPECT_NEAR(s.time(), 0.1, 1e-6);
    s.play();  // as the typing sound does for each character
    EXPECT_EQ(s.time(), 0);
    // The restarted clip takes the place of its earlier run; had it been added beside it, the
    // count would be 3.
    EXPECT_EQ(audio.soundCount(), 2);
    const double left = runUntil([&] { return audio.soundCount() < 2; });
    EXPECT_NEAR(left, 0.2, 1e-6);  // the one-shot, started 0.1 s earlier, ends as the clip does
}

// While paused, the source runs 50 frames, a full second or five times its clip's length, so a
// position that crept on would show.
TEST_F(Sounds, PausedSourceHoldsItsPlace) {
    AudioSource& s = source();
    s.clip = clip(0.2);
    s.play();
    for (int i = 0; i < 5; ++i) world.runFrame(0.02f);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    for (int i = 0; i < 50; ++i) world.runFrame(0.02f);
    EXPECT_NEAR(s.time(), 0.1, 1e-6);
    EXPECT_EQ(s.audibleVolume(), 0);
    s.unPause();
    // Half of the 0.2 s clip was played before the pause, so 0.1 s is left.
    EXPECT_NEAR(runUntil([&] { return !s.isPlaying(); }), 0.1, 1e-6);
}

// Covers the three ways to make a sound: a source's clip, a one-shot and a clip at a point. Unlike
// pause() on a source, the global pause leaves isPlaying() true.
TEST_F(Sounds, GlobalPauseSilencesAndHoldsEverySound) {
    AudioSource& music = source("Musik");
    music.clip = clip(0.5);
    music.play();
    music.playOneShot(clip(0.3));
    audio.playClipAtPoint(clip(0.3), {0, 0, 1});
    for (int i = 0; i < 5; ++i) world.runFrame(0.02f);
    ASSERT_EQ(audio.soundCount(), 3);
    // Without this, the zero volume checked during the pause could simply have been zero from the
    // start.
    ASSERT_GT(music.audibleVolume(), 0);

    audio.setPaused(true);  // a full-screen advert opens
    // Two seconds, longer than any of the clips, so a sound that kept running would be gone from
    // the count.
    for (int i = 0; i < 100; ++i) world.runFrame(0.02f);
    EXPECT_EQ(audio.soundCount(), 3);
    EXPECT_TRUE(music.isPlaying());  // held by the listener, not by the source
    EXPECT_EQ(music.audibleVolume(), 0);
    EXPECT_NEAR(music.time(), 0.1, 1e-6);

    audio.setPaused(false);
    // Both 0.3 s sounds had played 0.1 s before the pause, so they end together after 0.2 s more
    // and the count falls from 3 to 1.
    EXPECT_NEAR(runUntil([&] { return audio.soundCount() < 3; }), 0.2, 1e-6);
    EXPECT_EQ(audio.soundCount(), 1);
    // The music then stands at 0.3 of its 0.5 s.
    EXPECT_NEAR(runUntil([&] { return !music.isPlaying(); }), 0.2, 1e-6);
}

TEST_F(Sounds, TimeScaleZeroDoesNotStopSounds) {
    AudioSource& s = source();
    s.clip = clip(0.2);
    s.play();
    world.time().setTimeScale(0);  // the pause panel
    // runUntil measures unscaled time, so this shows the sound keeping real time while game time
    // stands still.
    EXPECT_NEAR(runUntil([&] { return !s.isPlaying(); }), 0.2, 1e-6);
}

// The audible volume is the source's volume times the global one, here 0.5 * 0.4 = 0.2. A frame
// runs between each change and its reading, so the test does not depend on a change being heard at
// once.
TEST_F(Sounds, ListenerVolumeScalesEverySoundAndZeroMutes) {
    AudioSource& s = source();
    s.clip = clip(1);
    s.volume = 0.5f;
    s.play();
    world.runFrame(0.02f);
    EXPECT_FLOAT_EQ(s.audibleVolume(), 0.5f);
    audio.setVolume(0.4f);  // the settings panel
    world.runFrame(0.02f);
    EXPECT_FLOAT_EQ(s.audibleVolume(), 0.2f);
    audio.setVolume(0);  // the player recites
    world.runFrame(0.02f);
    EXPECT_EQ(s.audibleVolume(), 0);
    EXPECT_TRUE(s.isPlaying());  // muted, still running
    audio.setVolume(7);
    // Values above the range are clamped to 1, not stored as given.
    EXPECT_EQ(audio.volume(), 1);
}

// `heard` follows from the other fields. The distance is clamped between minDistance and
// maxDistance, minDistance is divided by the result, and spatialBlend mixes that gain with full
// volume: heard = (1 - blend) + blend * min / clamped.
struct DistanceCase {
    const char* name;
    float spatialBlend;
    float distance;
    float minDistance, maxDistance;
    float heard;
};

class Distance : public Sounds, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(Distance, FadesWithDistanceFromTheListener) {
    const DistanceCase& c = GetParam();
    SceneObject& ears = world.create("Kamera");
    ears.add<Listener>();
    // Away from the origin, so measuring from the world's centre instead of the listener would
    // give wrong volumes.
    ears.transform().setPosition({10, 2, 5});
    AudioSource& s = source();
    // The direction (0.6, 0, 0.8) has length 1, so the source stands exactly c.distance from the
    // listener.
    s.transform().setPosition(Vec3{10, 2, 5} + Vec3{0.6f, 0, 0.8f} * c.distance);
    s.clip = clip(1);
    s.spatialBlend = c.spatialBlend;
    s.minDistance = c.minDistance;
    s.maxDistance = c.maxDistance;
    s.play();
    world.runFrame(0.02f);
    EXPECT_NEAR(s.audibleVolume(), c.heard, 1e-5);
}

// Worked through: minDistance 2 at distance 8 gives 2 / 8 = 0.25; distance 100 is clamped to 10
// and gives 1 / 10 = 0.1; half blend at distance 4 gives 0.5 + 0.5 * 0.25 = 0.625.
INSTANTIATE_TEST_SUITE_P(Audio, Distance,
                         ::testing::Values(DistanceCase{"twoDIgnoresDistance", 0, 40, 1, 500, 1},
                                           DistanceCase{"withinMinDistance", 1, 0.5f, 1, 500, 1},
                                           DistanceCase{"inverseDistance", 1, 4, 1, 500, 0.25f},
                                           DistanceCase{"widerMinDistance", 1, 8, 2, 500, 0.25f},
                                           DistanceCase{"noQuieterPastMax", 1, 100, 1, 10, 0.1f},
                                           DistanceCase{"halfBlend", 0.5f, 4, 1, 500, 0.625f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sounds, ListenerFollowsItsObject) {
    SceneObject& ears = world.create("Kamera");
    ears.add<Listener>();
    AudioSource& near = source();
    near.transform().setPosition({0, 0, 4});
    near.spatialBlend = 1;
    near.clip = clip(1);
    near.play();
    world.runFrame(0.02f);
    EXPECT_NEAR(near.audibleVolume(), 0.25f, 1e-6);
    // The distance shrinks from 4 to 1 with the source left where it is, so the volume rises from
    // 1 / 4 to 1. The test leaves minDistance at its default and depends on that being 1.
    ears.transform().setPosition({0, 0, 3});
    world.runFrame(0.02f);
    EXPECT_NEAR(near.audibleVolume(), 1, 1e-6);
}

TEST_F(Sounds, ClipAtPointEndsWithItsClipOrTheScene) {
    audio.playClipAtPoint(clip(0.1), {1, 0, 0}, 0.8f);
    audio.playClipAtPoint(Asset<AudioClip>(), {1, 0, 0});  // an empty asset does nothing
    EXPECT_EQ(audio.soundCount(), 1);
    EXPECT_NEAR(runUntil([&] { return audio.soundCount() == 0; }), 0.1, 1e-6);

    folder.write("scenes/hutan.json", R"({"objects": []})");
    // Five seconds long and no frame runs after it, so only the scene load can have ended it.
    audio.playClipAtPoint(clip(5), {1, 0, 0});
    ASSERT_TRUE(world.scenes().loadNow("hutan"));
    EXPECT_EQ(audio.soundCount(), 0);
}

TEST_F(Sounds, MusicOnAKeptObjectSurvivesSceneChanges) {
    folder.write("scenes/MainMenu.json", R"({"objects": [{"name": "Tombol"}]})");
    folder.write("scenes/pilihlokasi.json", R"({"objects": []})");
    ASSERT_TRUE(world.scenes().loadNow("MainMenu"));
    AudioSource& music = source("kontrolmusik");
    music.clip = clip(2);
    music.loop = true;
    music.play();
    // Must come before the next load, which would otherwise take the music's object away with the
    // scene.
    world.keepAcrossLoads(music.object());
    AudioSource& scene = source("Tombol");
    scene.clip = clip(2);
    scene.play();
    world.runFrame(0.02f);
    ASSERT_TRUE(world.scenes().loadNow("pilihlokasi"));
    world.runFrame(0.02f);
    EXPECT_TRUE(music.isPlaying());
    // Two frames of 0.02 s, one on each side of the load: the music went on and did not start
    // over.
    EXPECT_NEAR(music.time(), 0.04, 1e-6);
    EXPECT_EQ(audio.soundCount(), 1);  // the scene's own source went with it
}

TEST_F(Sounds, InactiveSourcesStopAndPlayOnAwakeStartsOnEnable) {
    AudioSource& s = source();
    s.clip = clip(1);
    s.playOnAwake = true;
    // playOnAwake was set after the component had been added, so the first start is made by hand.
    s.play();
    world.runFrame(0.02f);
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.soundCount(), 0);
    {
        LogCapture log;
        s.play();
        EXPECT_FALSE(s.isPlaying());
        EXPECT_TRUE(log.contains("Sumber: cannot play a source that is not active and enabled",
                                 LogLevel::Warning));
    }
    s.object().setActive(true);  // playOnAwake
    EXPECT_TRUE(s.isPlaying());
    // Enabling starts the clip afresh and does not resume at the 0.02 s reached before.
    EXPECT_EQ(s.time(), 0);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sounds, SceneFieldsAndOperationsByName) {
    // Called only for the file it writes, which the scene below names by its path.
    clip(0.5);
    folder.write("scenes/rumah.json", R"({"objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "sounds/0.500000.wav",
         "volume": 0.5, "pitch": 2, "loop": true, "playOnAwake": false, "spatialBlend": 1,
         "minDistance": 2, "maxDistance": 30}]},
        {"name": "Kamera", "components": [{"type": "Listener"}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("rumah"));
    AudioSource& radio = world.find("Radio")->get<AudioSource>();
    EXPECT_DOUBLE_EQ(radio.clip->length(), 0.5);
    EXPECT_EQ(radio.volume, 0.5f);
    EXPECT_EQ(radio.pitch, 2);
    EXPECT_TRUE(radio.loop);
    EXPECT_EQ(radio.spatialBlend, 1);
    EXPECT_EQ(radio.minDistance, 2);
    EXPECT_EQ(radio.maxDistance, 30);
    // The scene loads its clip, yet the source must stay quiet until Play is called.
    EXPECT_FALSE(radio.isPlaying());  // playOnAwake off

    const TypeInfo& type = *Types::find("AudioSource");
    // Calls go through the type's registered names, which are capitalised unlike the C++ methods,
    // so renaming a registration breaks callers that look it up by string.
    type.method("Play")->call(radio, {});
    EXPECT_TRUE(radio.isPlaying());
    type.method("Pause")->call(radio, {});
    EXPECT_FALSE(radio.isPlaying());
    type.method("UnPause")->call(radio, {});
    EXPECT_TRUE(radio.isPlaying());
    type.method("Stop")->call(radio, {});
    EXPECT_FALSE(radio.isPlaying());
}

TEST_F(Sounds, SourcesMadeBeforeTheServiceJoinIt) {
    clip(0.1);
    // A second world over the same folder, because the fixture's world already has its audio
    // service.
    World other{{.assetFolder = folder.root()}};
    AudioSource& early = other.create("Awal").add<AudioSource>();
    Audio& late = other.addService<Audio>("silent");
    // Loaded through the other world's own assets; the clip() call above only put the file in
    // place.
    early.clip = other.assets().load<AudioClip>("sounds/0.100000.wav").value();
    early.play();
    EXPECT_EQ(late.soundCount(), 1);
}

// Asking for a back end that cannot be used still yields a working service, which reports itself
// as silent and logs a single line saying why.
TEST(AudioBackends, UnusableBackEndsFallBackToSilentWithOneLine) {
    registerAudioTypes();
    struct Case {
        const char* backend;
        const char* device;
        const char* said;
    } cases[] = {
        {"openal", "no such device",
         "audio: no sound device (OpenAL cannot open the output "
         "device 'no such device'), playing silently"},
        {"speaker", "", "audio: unknown back end 'speaker' (expected openal or silent)"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, made before the service so that it catches the line and
        // counts only that case's output.
        LogCapture log;
        World world;
        Audio& audio = world.addService<Audio>(c.backend, c.device);
        EXPECT_EQ(audio.backend(), "silent") << c.backend;
        EXPECT_EQ(log.lines().size(), 1u) << c.backend;
        EXPECT_TRUE(log.contains(c.said)) << c.backend;
    }
}

}  // namespace
}  // namespace samerti::test
