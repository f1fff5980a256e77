// The OpenAL back end, on OpenAL Soft's null output device so the test needs no sound card: it
// renders every kind of voice and keeps the same time as the silent back end.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/audio/Register.h"
#include "engine/scene/World.h"
#include "tests/audio/TestSounds.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// OpenAL Soft reads its driver list once, at its first call; choose the null device before any
// test runs (a caller's own choice is kept).
const bool nullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

TEST(OpenAlBackend, PlaysEveryKindOfSoundInStepWithTheSilentBackEnd) {
    ASSERT_TRUE(nullDriver);
    registerAudioTypes();
    TempFolder folder;
    std::vector<float> stereo;
    for (float f : sine(440, 22050, 0.3)) {
        stereo.push_back(f);
        stereo.push_back(-f);
    }
    folder.write("sounds/stereo.wav", makeWav(stereo, 2, 22050, WavFormat::Pcm16));
    folder.write("sounds/mono.ogg", makeOgg(sine(220, 16000, 0.5), 1, 16000));

    auto run = [&](const char* backend) {
        World world{{.assetFolder = folder.root()}};
        Audio& audio = world.addService<Audio>(backend);
        const auto stereoClip = world.assets().load<AudioClip>("sounds/stereo.wav").value();
        const auto monoClip = world.assets().load<AudioClip>("sounds/mono.ogg").value();
        SceneObject& camera = world.create("Kamera");
        camera.add<Listener>();
        AudioSource& ghost = world.create("Hantu").add<AudioSource>();
        ghost.transform().setPosition({3, 0, 4});
        ghost.spatialBlend = 1;  // a stereo clip played positionally
        ghost.clip = stereoClip;
        ghost.play();
        ghost.playOneShot(monoClip, 0.5f);
        AudioSource& music = world.create("Musik").add<AudioSource>();
        music.clip = monoClip;
        music.loop = true;
        music.play();
        audio.playClipAtPoint(stereoClip, {-2, 1, 0});
        std::vector<int> counts;
        for (int i = 0; i < 40; ++i) {
            if (i == 10) audio.setPaused(true);
            if (i == 15) audio.setPaused(false);
            camera.transform().rotate({0, 9, 0});
            world.runFrame(0.02f);
            counts.push_back(audio.soundCount());
        }
        return std::make_pair(std::string(audio.backend()), counts);
    };
    const auto [name, withDevice] = run("openal");
    if (name != "openal") GTEST_SKIP() << "OpenAL Soft has no null device here";
    const auto [silentName, silent] = run("silent");
    EXPECT_EQ(withDevice, silent);
    EXPECT_EQ(withDevice.back(), 1);  // only the looping music is left
}

}  // namespace
}  // namespace samerti::test
