// The scenario harness: scenes from the assets and from files, scripted input on the headless
// screen, stored settings in a data folder of the test's own.

#include <gtest/gtest.h>

#include "engine/mic/Microphone.h"
#include "engine/render/Camera.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// The demo room, a scene of its own asset folder.
const char* const kDemoAssets = "tests/fixtures/demo-assets";

TEST(Scenario, StepsASceneOfTheAssetsInFixedFrames) {
    Scenario s({.scene = "demo", .assetFolder = kDemoAssets, .frameDt = 0.02f});
    EXPECT_TRUE(s.logged("scene demo loaded"));
    s.seconds(2);
    EXPECT_EQ(s.world().time().frameCount(), 100);
    EXPECT_NEAR(s.world().time().unscaledTime(), 2.0, 1e-4);
    EXPECT_EQ(s.findWithTag("Player").name(), "Player");
    EXPECT_NE(s.tryGet<Camera>("Player"), nullptr);
    EXPECT_EQ(s.tryFind("Hantu"), nullptr);
    EXPECT_THROW((void)s.find("Hantu"), std::runtime_error);
    EXPECT_EQ(s.input().screenWidth(), 1280);
    EXPECT_EQ(s.input().screenHeight(), 720);
}

// A touch, or the touch scheme's left button, on the right half of the screen clicks the button;
// play() counts its times from the moment it is called.
TEST(Scenario, ScriptedFingersAndClicksReachTheButtonsOfASceneFile) {
    struct Case {
        ControlScheme controls;
        const char* script;
        bool clicked;
    };
    for (const Case& c :
         {Case{ControlScheme::Touch, "0 touch begin 1 900 300\n0.1 touch end 1\n", true},
          Case{ControlScheme::Touch, "0 touch begin 1 400 300\n0.1 touch end 1\n", false},
          Case{ControlScheme::Touch, "0 mouse to 900 300\n0 mouse down 0\n0.1 mouse up 0\n", true},
          Case{ControlScheme::Pc, "0 mouse to 900 300\n0 mouse down 0\n0.1 mouse up 0\n", true}}) {
        Scenario s({.scene = "tests/scenes/tombol.json", .controls = c.controls});
        s.seconds(1);
        ASSERT_TRUE(s.find("Lampu").activeSelf());
        s.play(c.script);
        s.seconds(0.5f);
        EXPECT_EQ(!s.find("Lampu").activeSelf(), c.clicked) << c.script;
    }
}

TEST(Scenario, SettingsLiveInATemporaryDataFolderSetBeforeTheSceneLoads) {
    std::filesystem::path folder;
    {
        Scenario s({.scene = "demo", .assetFolder = kDemoAssets, .beforeLoad = [](Scenario& s) {
                        s.settings().setFloat("Volume", 0.25f);
                    }});
        folder = s.dataFolder();
        EXPECT_FLOAT_EQ(s.settings().getFloat("Volume", 1), 0.25f);
        EXPECT_TRUE(std::filesystem::exists(folder / "settings.json"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A silent 16-bit mono WAV of `samples` samples at 16000 per second.
std::string silentWav(std::uint32_t samples) {
    std::string wav;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        wav += char(v & 0xff);
        wav += char(v >> 8);
    };
    wav += "RIFF";
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    wav += "data";
    u32(samples * 2);
    wav.append(samples * 2, '\0');
    return wav;
}

TEST(Scenario, TheMicrophoneHearsTheGivenFile) {
    TempFolder dir;
    const auto file = dir.write("suara.wav", silentWav(16000));
    Scenario s({.scene = "tests/scenes/tombol.json", .mic = file.string()});
    Microphone& mic = s.world().service<Microphone>();
    EXPECT_EQ(mic.backend(), "file");
    EXPECT_EQ(mic.devices(), std::vector<std::string>{"file suara.wav"});
    Scenario quiet({.scene = "tests/scenes/tombol.json"});
    EXPECT_EQ(quiet.world().service<Microphone>().backend(), "none");
}

TEST(Scenario, WhatCannotStartSaysWhy) {
    auto message = [](ScenarioOptions o) -> std::string {
        try {
            Scenario s(std::move(o));
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_NE(message({.scene = "tests/scenes/tidakada.json"}).find("no such scene"),
              std::string::npos);
    EXPECT_NE(message({.scene = "demo",
                       .assetFolder = kDemoAssets,
                       .input = "0 tap Pause\n1 key down Spce\n"})
                  .find(":2: unknown key"),
              std::string::npos);
    // Nothing of a scenario that could not start is left listening to the log.
    const LogCapture capture;
    Log::info("a line after the scenarios that could not start");
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace samerti::test
