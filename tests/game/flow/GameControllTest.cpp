// The game controller on the test level: the lives screen, pause, the kill sequence and lives,
// game over, win, the exits behind interstitials, the settings, the cursor, and what the level
// must supply.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/math/Quat.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "game/ads/ads.h"
#include "game/enemy/HidePlace.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

constexpr const char* kLevel = "tests/scenes/spine.json";

// The level, started, with the lives screen over and the player released (3 s of game time).
struct Level {
    explicit Level(ScenarioOptions options = {}) : s(withLevel(std::move(options))) {}
    static ScenarioOptions withLevel(ScenarioOptions o) {
        if (o.scene.empty()) o.scene = kLevel;
        return o;
    }
    GameControll& gc() const { return s.get<GameControll>("GameControll"); }
    PlayerController& player() const { return s.get<PlayerController>("Player"); }
    bool active(std::string_view name) const { return s.find(name).activeSelf(); }
    std::string livesText() const { return s.get<UiText>("JumlahNyawa").text; }
    float timeScale() const { return s.world().time().timeScale(); }
    void released() { s.seconds(3.2f); }

    Scenario s;
};

TEST(GameControll, TheLevelStartsBehindTheLivesScreenAndReleasesThePlayerAfterThreeSeconds) {
    Level level;
    level.s.frame();
    EXPECT_TRUE(level.active("LayarNyawa"));
    EXPECT_EQ(level.livesText(), "3");
    EXPECT_TRUE(level.s.get<ClipPlayer>("LayarNyawa").isPlaying("LifesCount"));
    EXPECT_TRUE(level.s.get<ClipPlayer>("LayarGelap").isPlaying("Fade"));
    EXPECT_TRUE(level.player().locked);
    EXPECT_FALSE(level.active("PanelJeda"));
    EXPECT_EQ(level.timeScale(), 1);

    level.s.seconds(2.8f);
    EXPECT_TRUE(level.player().locked) << "still behind the lives screen before 3 s";
    level.s.seconds(0.4f);
    EXPECT_FALSE(level.active("LayarNyawa"));
    EXPECT_FALSE(level.player().locked);
    EXPECT_FALSE(level.player().lockedMovement);
    EXPECT_FALSE(level.player().clampByY);
    EXPECT_EQ(level.player().clampXaxis, (Vec2{-90, 90}));
    EXPECT_TRUE(level.s.get<ClipPlayer>("LayarGelap").isPlaying("Terang"));
    EXPECT_TRUE(level.s.get<ClipPlayer>("Kamera").isPlaying("KameraDiam"));
}

// The pause button twice, by every way a player has of pressing it, restores exactly the state
// before: panel hidden and time scale 1.
TEST(GameControll, PausingTwiceRestoresThePreviousState) {
    struct Case {
        const char* name;
        ControlScheme controls;
        const char* press;  // at 0, and again at 1 (script times from the press)
    };
    const Case cases[] = {
        {"virtual button", ControlScheme::Pc, "0 tap Pause\n1 tap Pause\n"},
        {"Escape key", ControlScheme::Pc,
         "0 key down Escape\n0.1 key up Escape\n1 key down P\n1.1 key up P\n"},
        // The on-screen pause button in the top right corner, then the panel's own resume button.
        {"touch", ControlScheme::Touch,
         "0 touch begin 1 1210 650\n0.1 touch end 1\n1 touch begin 1 640 480\n1.1 touch end 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level({.controls = c.controls});
        level.released();
        level.s.play(c.press);
        level.s.seconds(0.5f);
        EXPECT_TRUE(level.gc().paused());
        EXPECT_TRUE(level.active("PanelJeda"));
        EXPECT_EQ(level.timeScale(), 0);
        level.s.seconds(1);
        EXPECT_FALSE(level.gc().paused());
        EXPECT_FALSE(level.active("PanelJeda"));
        EXPECT_EQ(level.timeScale(), 1);
    }
}

// A catch in the open waits 3 s, one pulled out of a hiding place 4 s (the player's stages of a
// catch, or the clip event ScreenFade); then the darkening clip (1 s), one life less on the
// lives screen, and 3 s later the player is released again where she stands.
TEST(GameControll, ACatchCostsALifeAfterTheKillSequence) {
    struct Case {
        const char* name;
        std::function<void(Level&)> catchHer;
        float killTime;
    };
    const Case cases[] = {
        {"in the open",
         [](Level& l) {
             l.player().CatchPlayer(1, "");
             l.player().CatchPlayer(2, "");
         },
         3},
        {"in a bed",
         [](Level& l) {
             HidePlace& bed = l.s.get<HidePlace>("Ranjang");
             bed.Interact();
             ASSERT_EQ(l.player().hidePlace.get(), &bed);
             l.player().CatchPlayer(1, "");
             l.player().CatchPlayer(3, bed.cameraAnimationName);
         },
         4},
        {"clip event in the open", [](Level& l) { l.gc().ScreenFade(2); }, 3},
        {"clip event in a hiding place", [](Level& l) { l.gc().ScreenFade(3); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        level.released();
        c.catchHer(level);
        const Vec3 where = level.s.find("Player").transform().position();
        level.s.seconds(c.killTime - 0.1f);
        EXPECT_FALSE(level.s.get<ClipPlayer>("LayarGelap").isPlaying("Gelap"));
        level.s.seconds(0.2f);
        EXPECT_TRUE(level.s.get<ClipPlayer>("LayarGelap").isPlaying("Gelap"));
        EXPECT_EQ(level.gc().lifeCount, 3);
        level.s.seconds(1.1f);
        EXPECT_EQ(level.gc().lifeCount, 2);
        EXPECT_TRUE(level.active("LayarNyawa"));
        EXPECT_EQ(level.livesText(), "2");
        level.s.seconds(3.1f);
        EXPECT_FALSE(level.active("LayarNyawa"));
        EXPECT_FALSE(level.player().locked);
        EXPECT_FALSE(level.player().hidePlace);
        EXPECT_FALSE(level.player().clampByY);
        const Vec3 now = level.s.find("Player").transform().position();
        EXPECT_NEAR(now.x, where.x, 0.05f);
        EXPECT_NEAR(now.z, where.z, 0.05f);
        EXPECT_FALSE(level.s.logged("Game Over"));
    }
}

TEST(GameControll, TheLastLifeEndsInGameOver) {
    Level level;
    level.gc().lifeCount = 1;  // before the level's first frame: the lives screen shows it
    level.s.frame();
    EXPECT_EQ(level.livesText(), "1");
    level.s.settings().setInt("HasSaveGame", 1);
    level.released();
    level.gc().ScreenFade(2);
    level.s.seconds(4.6f);
    EXPECT_TRUE(level.s.logged("Game Over"));
    EXPECT_EQ(level.s.logCount("Game Over"), 1);
    EXPECT_TRUE(level.active("PanelKalah"));
    EXPECT_EQ(level.gc().lifeCount, 1) << "the last life is not taken";
    EXPECT_TRUE(level.s.settings().has("HasSaveGame"));
    EXPECT_EQ(level.s.settings().getInt("HasSaveGame", -1), 0);
    EXPECT_FALSE(level.active("LayarNyawa"));
    level.s.seconds(5);
    EXPECT_TRUE(level.active("PanelKalah")) << "nothing restarts after game over";

    level.gc().hiduplagi();
    EXPECT_FALSE(level.active("PanelKalah"));
}

TEST(GameControll, APauseHoldsTheKillSequenceAndTheLivesScreen) {
    Level level;
    level.s.seconds(1);
    level.s.play("0 tap Pause\n");
    level.s.seconds(10);
    EXPECT_TRUE(level.active("LayarNyawa")) << "the lives screen waits while paused";
    EXPECT_TRUE(level.player().locked);
    level.s.play("0 tap Pause\n");
    level.s.seconds(2.2f);
    EXPECT_FALSE(level.active("LayarNyawa"));

    // Caught, then paused for a long while before the kill sequence is over.
    level.gc().ScreenFade(2);
    level.s.seconds(2);
    level.s.play("0 tap Pause\n");
    level.s.seconds(20);
    EXPECT_EQ(level.gc().lifeCount, 3);
    EXPECT_FALSE(level.s.get<ClipPlayer>("LayarGelap").isPlaying("Gelap"));
    level.s.play("0 tap Pause\n");
    level.s.seconds(2.7f);
    EXPECT_EQ(level.gc().lifeCount, 2);
}

// Walking backwards into the volume "menang" wins: the win panel and its camera in place of the
// player, whose object is switched off; its "next" button leaves for the location screen.
TEST(GameControll, WalkingIntoTheWinVolumeWins) {
    Level level;
    level.released();
    level.s.play("0 key down S\n");
    ASSERT_TRUE(level.s.until([&] { return level.active("PanelMenang"); }, 8));
    EXPECT_FALSE(level.active("PanelKontrol"));
    EXPECT_FALSE(level.active("Player"));
    EXPECT_TRUE(level.active("KameraMenang"));
    level.s.play("0 key up S\n0.1 mouse to 640 400\n0.1 mouse down 0\n0.15 mouse up 0\n");
    level.s.seconds(0.5f);
    EXPECT_EQ(level.s.world().scenes().activeName(), "pilihlokasi");
    EXPECT_EQ(level.s.settings().getString("rumah"), "1");
}

// Each exit shows the interstitial, freezes the game under it and leaves once it is closed.
TEST(GameControll, EachExitLeavesThroughTheInterstitial) {
    struct Case {
        void (GameControll::*exit)();
        const char* scene;
        const char* key;    // the stored string it records, or nullptr
        bool advertObject;  // objiklan switched on
    };
    const Case cases[] = {
        {&GameControll::selanjutnya, "pilihlokasi", "rumah", false},
        {&GameControll::MainMenuExit, "MainMenu", nullptr, false},
        {&GameControll::menang, "MainMenu", "tamat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Level level({.beforeLoad = [](Scenario& s) {
            s.ads().scriptShows({{ScriptedAdBackend::ShowOutcome::StaysOpen}});
        }});
        level.released();
        ASSERT_TRUE(ads::Instance && ads::Instance->interstitialAd) << "loaded once initialised";
        (level.gc().*c.exit)();
        level.s.frames(2);
        EXPECT_EQ(level.timeScale(), 0) << "frozen under the advert";
        EXPECT_TRUE(level.s.world().service<Audio>().paused());
        EXPECT_EQ(level.s.world().scenes().activeName(), "spine");
        if (c.advertObject) EXPECT_FALSE(level.active("Iklan"));

        level.s.ads().finishOpen(false);
        level.s.frames(2);
        EXPECT_EQ(level.s.world().scenes().activeName(), c.scene);
        EXPECT_EQ(level.timeScale(), 1);
        EXPECT_FALSE(level.s.world().service<Audio>().paused());
        if (c.key) EXPECT_EQ(level.s.settings().getString(c.key), "1");
        EXPECT_TRUE(ads::Instance) << "the advert service survives the scene change";
        EXPECT_EQ(level.s.logCount(std::string("scene ") + c.scene + " loaded"), 1);
    }
}

// Without any advert to show (no network: every load fails), every exit still happens at once.
TEST(GameControll, WithoutAdvertsEveryExitHappensAtOnce) {
    for (void (GameControll::*exit)() :
         {&GameControll::selanjutnya, &GameControll::MainMenuExit, &GameControll::menang}) {
        Level level({.online = false, .beforeLoad = [](Scenario& s) {
                         s.ads().scriptLoads(AdFormat::Interstitial,
                                             {ScriptedAdBackend::fails("tidak ada jaringan")});
                     }});
        level.released();
        (level.gc().*exit)();
        level.s.frame();
        EXPECT_NE(level.s.world().scenes().activeName(), "spine");
        EXPECT_EQ(level.timeScale(), 1);
    }
}

// Leaving from the pause panel's "menu" button, clicked or touched: the exit puts the time scale
// back to 1 in the next scene, also when the interstitial fails to show.
TEST(GameControll, LeavingWhilePausedRunsTheNextSceneAtFullSpeed) {
    struct Case {
        ControlScheme controls;
        const char* press;
    };
    for (const Case& c :
         {Case{ControlScheme::Pc, "0 mouse to 640 280\n0 mouse down 0\n0.05 mouse up 0\n"},
          Case{ControlScheme::Touch, "0 touch begin 3 640 280\n0.05 touch end 3\n"}}) {
        SCOPED_TRACE(c.press);
        Level level({.controls = c.controls, .beforeLoad = [](Scenario& s) {
                         s.ads().scriptShows({{ScriptedAdBackend::ShowOutcome::FailsToShow}});
                     }});
        level.released();
        level.s.play("0 tap Pause\n");
        level.s.frames(2);
        ASSERT_EQ(level.timeScale(), 0);
        level.s.play(c.press);
        level.s.frames(6);
        EXPECT_EQ(level.s.world().scenes().activeName(), "MainMenu");
        EXPECT_EQ(level.timeScale(), 1);
    }
}

TEST(GameControll, StoredSettingsComeBackAtLevelStart) {
    Level level({.beforeLoad = [](Scenario& s) {
        s.settings().setFloat("Volume", 0.3f);
        s.settings().setFloat("Sensitivity", 2.5f);
    }});
    level.s.frame();
    EXPECT_FLOAT_EQ(level.s.get<UiSlider>("SliderVolume").value(), 0.3f);
    EXPECT_FLOAT_EQ(level.s.get<UiSlider>("SliderSensitivitas").value(), 2.5f);
    EXPECT_FLOAT_EQ(level.s.world().service<Audio>().volume(), 0.3f);
    EXPECT_FLOAT_EQ(level.player().mouseSensetivity, 2.5f);

    Level fresh;
    fresh.s.frame();
    EXPECT_FLOAT_EQ(fresh.s.get<UiSlider>("SliderVolume").value(), 1);
    EXPECT_FLOAT_EQ(fresh.s.world().service<Audio>().volume(), 1);
    EXPECT_FLOAT_EQ(fresh.player().mouseSensetivity, 1);
}

// Pause, settings, a slider moved, "apply": stored, applied, and there again in the next level.
TEST(GameControll, TheSettingsPanelStoresAndAppliesBothSliders) {
    Level level;
    level.released();
    level.s.play(
        "0 tap Pause\n"
        "0.2 mouse to 640 380\n0.2 mouse down 0\n0.25 mouse up 0\n"    // settings
        "0.5 mouse to 440 460\n0.5 mouse down 0\n0.55 mouse up 0\n"    // volume at 10 %
        "0.8 mouse to 840 360\n0.8 mouse down 0\n0.85 mouse up 0\n"    // sensitivity at 90 %
        "1.1 mouse to 640 240\n1.1 mouse down 0\n1.15 mouse up 0\n");  // apply
    level.s.seconds(1.5f);
    EXPECT_NEAR(level.s.settings().getFloat("Volume", -1), 0.1f, 0.01f);
    EXPECT_NEAR(level.s.settings().getFloat("Sensitivity", -1), 0.1f + 0.9f * 2.9f, 0.02f);
    EXPECT_NEAR(level.s.world().service<Audio>().volume(), 0.1f, 0.01f);
    EXPECT_FLOAT_EQ(level.player().mouseSensetivity, level.s.settings().getFloat("Sensitivity"));
    EXPECT_FALSE(level.active("PanelPengaturan"));

    Level next({.dataFolder = level.s.dataFolder()});
    next.s.frame();
    EXPECT_NEAR(next.s.get<UiSlider>("SliderVolume").value(), 0.1f, 0.01f);
    EXPECT_FLOAT_EQ(next.player().mouseSensetivity, level.s.settings().getFloat("Sensitivity"));
}

// With hideCursor the cursor is hidden and locked in play, and free while a panel needs clicks:
// so a mouse click on the pause panel's resume button works.
TEST(GameControll, TheCursorIsFreeWhileAPanelNeedsClicks) {
    Level level;
    level.gc().hideCursor = true;  // before the level's first frame
    level.released();
    Input& input = level.s.input();
    EXPECT_FALSE(input.cursorVisible());
    EXPECT_TRUE(input.cursorLocked());

    level.s.play("0 tap Pause\n");
    level.s.frames(3);
    EXPECT_TRUE(input.cursorVisible());
    EXPECT_FALSE(input.cursorLocked());

    level.s.play("0 mouse to 640 480\n0 mouse down 0\n0.05 mouse up 0\n");
    level.s.frames(6);
    EXPECT_FALSE(level.gc().paused()) << "the resume button took the click";
    EXPECT_FALSE(input.cursorVisible());
    EXPECT_TRUE(input.cursorLocked());

    level.gc().GameWin();
    level.s.frame();
    EXPECT_TRUE(input.cursorVisible());
    EXPECT_FALSE(input.cursorLocked());
}

// The level's touch controls, as fingers use them: the joystick walks her forward, the crouch
// button crouches her, the look area (right of 40 % of the width) turns her, the pause button
// pauses.
TEST(GameControll, TheLevelsTouchControlsDriveThePlayer) {
    Level level({.controls = ControlScheme::Touch});
    level.player().pc = false;  // the touch scheme, before the first frame
    level.released();
    const Vec3 start = level.s.find("Player").transform().position();
    level.s.play("0 touch begin 1 200 200\n0.05 touch move 1 200 310\n1.05 touch end 1\n");
    level.s.seconds(1.2f);
    const Vec3 walked = level.s.find("Player").transform().position();
    EXPECT_GT(walked.z - start.z, 1.5f) << "forward is +z at the start";
    EXPECT_NEAR(walked.x, start.x, 0.2f);

    level.s.play("0 touch begin 2 1160 160\n0.05 touch end 2\n");  // crouch
    level.s.seconds(0.5f);
    EXPECT_TRUE(level.player().crouch);

    const float yaw = level.player().Look.x;
    level.s.play(
        "0 touch begin 3 800 360\n0.05 touch move 3 900 360\n0.1 touch move 3 1000 360\n"
        "0.15 touch end 3\n");
    level.s.seconds(0.3f);
    EXPECT_GT(level.player().Look.x, yaw);

    level.s.play("0 touch begin 4 1210 650\n0.05 touch end 4\n");
    level.s.seconds(0.2f);
    EXPECT_TRUE(level.gc().paused());
}

// The scene checker refuses a level that lacks what the controller needs, naming the field.
TEST(GameControll, ALevelWithoutWhatTheControllerNeedsIsRefused) {
    std::ifstream in(sourcePath(kLevel));
    std::stringstream text;
    text << in.rdbuf();
    const std::string level = text.str();
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {R"("player": "@player", "inventory")", R"("inventory")", "field player: not set"},
        {R"("pausePanel": "@pause", )", "", "field pausePanel: not set"},
        {R"("objiklan": "@iklan")", R"("objiklan": null)", "field objiklan: not set"},
        {R"("fadeInAnimName": "Gelap")", R"("fadeInAnimName": "Gelapp")",
         "field fadeScreen: has no clip named 'Gelapp'"},
        {R"({"type": "UiText", "text": "3", "fontSize": 96, "alignment": "middleCenter"})",
         R"({"type": "UiImage"})", "field lifesCountScreen: its first child needs a UiText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string broken = level;
        const auto at = broken.find(c.from);
        ASSERT_NE(at, std::string::npos);
        broken.replace(at, std::string(c.from).size(), c.to);
        TempFolder dir;
        const auto file = dir.write("rusak.json", broken);
        try {
            Scenario s({.scene = file.string()});
            ADD_FAILURE() << "the level loaded";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(
                message.find("scene rusak.json, object GameControll, component GameControll: "),
                std::string::npos)
                << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace samerti::test
