// The scene chain as a player goes through it: the start-up scene, the main menu and the location
// select with their buttons clicked, the loading screen, the menu music across scene changes.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/UiImage.h"
#include "game/ads/ads.h"
#include "game/flow/MainMenu.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/scrkontrolbg.h"
#include "tests/support/Scenario.h"
#include "tests/support/UiClick.h"

namespace samerti::test {
namespace {

// Small levels for the loading screen and the location select (tests/scenes/flow).
void addFlowScenes(Scenario& s) {
    // Tests call this from beforeLoad, so that scene names such as "tingkatuji" can be found
    // before any script asks for them.
    s.world().scenes().addSceneFolder(sourcePath("tests/scenes/flow"));
}

// During a background load this still names the old scene; it changes only at the switch.
std::string activeScene(const Scenario& s) { return s.world().scenes().activeName(); }

void writeSaveFile(Scenario& s) {
    // The menu tests vary whether this file exists, not what it holds. The temporary stream closes
    // at once, so the file is on disk before the menu looks for it.
    std::ofstream(s.app().dataFolder() / "save.xml") << "<gen><lifes>3</lifes></gen>\n";
}

// The clock runs on through the steps: at 4.9 s the overlay is up, at 5.1 s it is gone, at 5.8 s
// the start-up scene is still active, and at 6.1 s the menu has replaced it.
TEST(StartUp, DarkOverlayForFiveSecondsThenTheMainMenuOneSecondLater) {
    Scenario s({.scene = "initialize"});
    s.seconds(4.9f);
    EXPECT_TRUE(s.find("Gelap").activeSelf());
    s.seconds(0.2f);
    EXPECT_FALSE(s.find("Gelap").activeSelf());
    EXPECT_EQ(activeScene(s), "initialize");
    s.seconds(0.7f);
    EXPECT_EQ(activeScene(s), "initialize");
    s.seconds(0.3f);
    EXPECT_EQ(activeScene(s), "MainMenu");
    // Exactly one load, so the waiting script does not ask for the menu again on later frames.
    EXPECT_EQ(s.logCount("scene MainMenu loaded"), 1);
}

TEST(LoadingScreen, LoadsTheRoomInTheBackgroundWithItsBarFilling) {
    Scenario s({.scene = "LoadScene", .beforeLoad = [](Scenario& s) {
                    addFlowScenes(s);
                    s.settings().setString("room", "tingkatuji");
                }});
    // The loader has already taken the stored room as its target before the test runs a frame.
    EXPECT_EQ(s.get<SceneLoader>().sceneName, "tingkatuji");
    std::vector<float> fills;
    // The limit of 30 frames turns a load that never finishes into a failed assertion below
    // instead of an endless loop.
    for (int frame = 0; frame < 30 && activeScene(s) == "LoadScene"; ++frame) {
        s.frame();
        // The scene is asked for again because the frame just run may have made the switch, and
        // then the bar no longer exists to be read.
        if (activeScene(s) == "LoadScene") fills.push_back(s.get<UiImage>("Isi").fillAmount());
    }
    ASSERT_EQ(activeScene(s), "tingkatuji");
    // An object of the new level is present and the loading bar is gone, so the level replaced the
    // loading screen rather than being added to it.
    EXPECT_NE(s.tryFind("Penanda"), nullptr);
    EXPECT_EQ(s.tryFind("Isi"), nullptr);
    // The level's 601 objects are built 256 a frame while the loading screen runs; the bar shows
    // the share built so far (progress / 0.9), and the frame that finds the build complete
    // switches to the level.
    const std::vector<float> expected = {0, 256.0f / 601, 512.0f / 601};
    // Three frames record 0, about 0.426 and about 0.852; the remaining 89 objects are done by the
    // fourth, which switches and records nothing. The size must match before the loop below
    // indexes both lists.
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], expected[i], 1e-5) << i;
}

TEST(LoadingScreen, AsTheStartSceneItLoadsItsMainMenuSceneWhateverTheRoom) {
    // The stored room names a different scene from the one expected, so the test fails if the
    // loader follows it.
    Scenario s({.scene = "tests/scenes/flow/memuatawal.json",
                .beforeLoad = [](Scenario& s) { s.settings().setString("room", "hutan"); }});
    EXPECT_EQ(s.get<SceneLoader>().sceneName, "tingkatuji");
    EXPECT_TRUE(s.until([&] { return activeScene(s) == "tingkatuji"; }, 1));
}

TEST(LoadingScreen, ShowsTheForestPictureOnlyWhenTheForestIsComing) {
    for (const char* room : {"hutan", "rumah"}) {
        Scenario s({.scene = "LoadScene",
                    .beforeLoad = [room](Scenario& s) { s.settings().setString("room", room); }});
        const SceneLoader& loader = s.get<SceneLoader>();
        const UiImage& picture = s.get<UiImage>("Gambar");
        EXPECT_EQ(loader.sceneName, room);
        // Needed for the "rumah" case: a missing picture would also differ from the forest sprite
        // and pass the comparison below.
        ASSERT_TRUE(picture.sprite);
        // Checks both directions: for "hutan" the sprites must be the same, for "rumah" they must
        // differ.
        EXPECT_EQ(picture.sprite == loader.spr, std::string(room) == "hutan") << room;
    }
}

TEST(LoadingScreen, ARoomThatNamesNoSceneOpensTheMainMenu) {
    // An unknown name, a path that leads to a real scene, the loading screen itself, which would
    // otherwise load itself over and over, and no stored room at all.
    for (std::optional<std::string> room :
         {std::optional<std::string>("tidakada"), std::optional<std::string>("../MainMenu"),
          std::optional<std::string>("LoadScene"), std::optional<std::string>()}) {
        Scenario s({.scene = "LoadScene", .beforeLoad = [room](Scenario& s) {
                        if (room) s.settings().setString("room", *room);
                    }});
        EXPECT_TRUE(s.until([&] { return activeScene(s) == "MainMenu"; }, 1))
            << room.value_or("(none)");
        // The log line shows that the menu was opened as the fallback, not because something else
        // led there.
        EXPECT_TRUE(s.logged("cannot be loaded, opening the main menu"));
    }
}

TEST(MenuMusic, SurvivesSceneChangesAndACopyArrivingLaterRemovesItself) {
    Scenario s({.scene = "MainMenu"});
    s.frame();
    // A Ref, not a plain reference, so that the test can ask after each scene change whether the
    // object still exists.
    const Ref<scrkontrolbg> music = &s.get<scrkontrolbg>("kontrolmusik");
    EXPECT_EQ(scrkontrolbg::instance.get(), music.get());
    EXPECT_TRUE(music->object().keptAcrossLoads());
    // Going back to MainMenu matters most here: that scene holds a music object of its own, which
    // must give way to the one already playing.
    for (const char* scene : {"pilihlokasi", "MainMenu", "pilihlokasi"}) {
        s.world().scenes().load(scene);
        // Two frames leave room for the requested load and for a newly arrived copy to remove
        // itself before the count.
        s.frames(2);
        ASSERT_EQ(activeScene(s), scene);
        ASSERT_TRUE(music) << scene;
        EXPECT_EQ(s.all<scrkontrolbg>().size(), 1u) << scene;
        EXPECT_TRUE(music->object().get<AudioSource>().isPlaying()) << scene;
    }
    // Removed (as the practice screen does), the next music object that starts takes its place.
    music->hapus();
    // The removal is complete after a frame; only then are the instance and the list of music
    // objects expected to be empty.
    s.frame();
    EXPECT_FALSE(scrkontrolbg::instance);
    EXPECT_TRUE(s.all<scrkontrolbg>().empty());
    s.world().scenes().load("MainMenu");
    s.frames(2);
    ASSERT_TRUE(scrkontrolbg::instance);
    // The successor takes over the whole role, surviving scene changes as the first one did.
    EXPECT_TRUE(scrkontrolbg::instance->object().keptAcrossLoads());
}

TEST(MenuMusic, TheLoadingScreenSilencesIt) {
    Scenario s({.scene = "MainMenu", .beforeLoad = [](Scenario& s) {
                    addFlowScenes(s);
                    s.settings().setString("room", "tingkatuji");
                }});
    s.frame();
    ASSERT_TRUE(scrkontrolbg::instance);
    s.world().scenes().load("LoadScene");
    // Few enough frames that the loading screen is still active: the level of 601 objects needs
    // four, and the loader is looked up below.
    s.frames(2);
    EXPECT_FALSE(scrkontrolbg::instance);
    EXPECT_EQ(s.tryFind("kontrolmusik"), nullptr);
    EXPECT_TRUE(s.get<SceneLoader>().objmusik.get() == nullptr);
}

TEST(MainMenu, TheMenusShowTheBannerOfTheAdvertServiceTheStartUpSceneBrought) {
    // Starts from "initialize" because that scene brings the advert service; the wait covers its
    // five seconds of darkness and the one second before the menu.
    Scenario s({.scene = "initialize"});
    s.seconds(6.2f);
    ASSERT_EQ(activeScene(s), "MainMenu");
    // Counts log lines since the start of the run, so the location select must raise it from 1 to
    // 2.
    const auto shows = [&] { return s.logCount("Showing banner ad"); };
    EXPECT_EQ(shows(), 1);
    click(s, "Mulai");
    s.seconds(1.1f);
    ASSERT_EQ(activeScene(s), "pilihlokasi");
    EXPECT_EQ(shows(), 2);
    // The service that came with the start-up scene is still the only one after two scene changes.
    EXPECT_EQ(s.all<ads>().size(), 1u);
    EXPECT_TRUE(ads::Instance && ads::Instance->object().keptAcrossLoads());
}

TEST(MainMenu, StartsAtFullSpeedWithThePlayersVolume) {
    for (std::optional<float> volume : {std::optional<float>(), std::optional<float>(0.35f)}) {
        Scenario s({.scene = "MainMenu", .beforeLoad = [volume](Scenario& s) {
                        // Time scale and volume both begin at 0, so the values checked below can
                        // only come from the menu itself. With no stored volume it must choose 1.
                        s.world().time().setTimeScale(0);
                        s.world().service<Audio>().setVolume(0);
                        if (volume) s.settings().setFloat("Volume", *volume);
                    }});
        s.frame();
        EXPECT_FLOAT_EQ(s.world().time().timeScale(), 1);
        EXPECT_FLOAT_EQ(s.world().service<Audio>().volume(), volume.value_or(1));
        EXPECT_EQ(s.app().targetFrameRate(), 60);
    }
}

TEST(MainMenu, MulaiStartsANewGameInTheLocationSelectASecondLater) {
    Scenario s({.scene = "MainMenu",
                .beforeLoad = [](Scenario& s) { s.settings().setInt("LoadGame", 1); }});
    s.frame();
    EXPECT_FALSE(s.find("Animasi").activeSelf());
    click(s, "Mulai");
    EXPECT_TRUE(s.find("Animasi").activeSelf());
    // The default of -1 keeps a missing key from passing as a stored 0.
    EXPECT_EQ(s.settings().getInt("LoadGame", -1), 0);
    // The click only starts the transition: the menu is still active 0.8 s on, and the change
    // comes within the next 0.2 s.
    s.seconds(0.8f);
    EXPECT_EQ(activeScene(s), "MainMenu");
    s.seconds(0.2f);
    EXPECT_EQ(activeScene(s), "pilihlokasi");
}

TEST(MainMenu, KeluarQuitsTheGame) {
    Scenario s({.scene = "MainMenu"});
    s.frame();
    // Checked before the click too, so the request can only come from the button. Quitting is just
    // a flag here, and the test goes on running.
    EXPECT_FALSE(s.app().quitRequested());
    click(s, "Keluar");
    EXPECT_TRUE(s.app().quitRequested());
}

TEST(MainMenu, LanjutkanIsOfferedOnlyWhileASavedGameCanBeContinued) {
    struct Case {
        bool saveFile;
        // Without a value the key is not written at all, which must hide the button just as a
        // stored 0 does.
        std::optional<int> hasSaveGame;
        const char* saveScene;
        bool offered;
    };
    // Only the second case has all three: the file, the flag at 1 and a scene name. The cases
    // after it each take one of them away or set the flag to 0.
    for (const Case& c : {Case{false, std::nullopt, "", false}, Case{true, 1, "rumah", true},
                          Case{false, 1, "rumah", false}, Case{true, 0, "rumah", false},
                          Case{true, std::nullopt, "rumah", false}, Case{true, 1, "", false}}) {
        Scenario s({.scene = "MainMenu", .beforeLoad = [c](Scenario& s) {
                        if (c.saveFile) writeSaveFile(s);
                        if (c.hasSaveGame) s.settings().setInt("HasSaveGame", *c.hasSaveGame);
                        // An empty name means that the key stays unset, not that an empty string
                        // is stored.
                        if (*c.saveScene)
                            s.settings().setString(MainMenu::kSaveSceneKey, c.saveScene);
                    }});
        s.frame();
        EXPECT_EQ(s.find("Lanjutkan").activeSelf(), c.offered)
            << c.saveFile << " " << c.hasSaveGame.value_or(-1) << " " << c.saveScene;
    }
}

TEST(MainMenu, LanjutkanOpensTheSavedLevelThroughTheLoadingScreen) {
    Scenario s({.scene = "MainMenu", .beforeLoad = [](Scenario& s) {
                    addFlowScenes(s);
                    writeSaveFile(s);
                    s.settings().setInt("HasSaveGame", 1);
                    s.settings().setString(MainMenu::kSaveSceneKey, "tingkatuji");
                    // An older choice of room that the button must overwrite; if it stayed, the
                    // loading screen would head for the forest.
                    s.settings().setString("room", "hutan");
                }});
    s.frame();
    click(s, "Lanjutkan");
    EXPECT_EQ(s.settings().getInt("LoadGame", -1), 1);
    EXPECT_TRUE(s.find("Animasi").activeSelf());
    // The limit of 1.2 s covers the transition of about a second. Waiting with until() stops on
    // the loading screen, before it has moved on to the level.
    EXPECT_TRUE(s.until([&] { return activeScene(s) == "LoadScene"; }, 1.2f));
    EXPECT_EQ(s.settings().getString("room"), "tingkatuji");
    EXPECT_TRUE(s.until([&] { return activeScene(s) == "tingkatuji"; }, 1));
}

TEST(MainMenu, TheRatingPromptWaitsForTheEndingAndAnAnswer) {
    struct Case {
        bool tamat;
        bool sudahrating;
        bool shown;
    };
    // Shown only in the second case, with the ending reached and no answer stored. An answer
    // without the ending keeps it hidden as well.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                          Case{true, true, false}, Case{false, true, false}}) {
        Scenario s({.scene = "MainMenu", .beforeLoad = [c](Scenario& s) {
                        if (c.tamat) s.settings().setString("tamat", "1");
                        if (c.sudahrating) s.settings().setString("sudahrating", "1");
                    }});
        s.frame();
        EXPECT_EQ(s.find("Rating").activeSelf(), c.shown) << c.tamat << c.sudahrating;
    }
}

TEST(MainMenu, EitherAnswerClosesThePromptForGoodAndRatingOpensTheStorePage) {
    for (const char* button : {"Suka", "TidakSuka"}) {
        Scenario s({.scene = "MainMenu",
                    .beforeLoad = [](Scenario& s) { s.settings().setString("tamat", "1"); }});
        s.frame();
        ASSERT_TRUE(s.find("Rating").activeSelf());
        click(s, button);
        EXPECT_FALSE(s.find("Rating").activeSelf()) << button;
        // Both buttons store the answer under the same key; only its presence is checked, not its
        // value.
        EXPECT_TRUE(s.settings().has("sudahrating")) << button;
        const std::vector<std::string> expected =
            std::string(button) == "Suka" ? std::vector<std::string>{s.app().storePageUrl()}
                                          : std::vector<std::string>{};
        // Opened addresses are recorded by the app, so "TidakSuka" can be shown to open nothing:
        // its expected list is empty.
        EXPECT_EQ(s.app().openedUrls(), expected) << button;
        // "tamat" is still stored, so in the reloaded menu the answer alone keeps the prompt
        // closed.
        s.world().scenes().load("MainMenu");
        s.frames(2);
        EXPECT_FALSE(s.find("Rating").activeSelf()) << button;
    }
}

TEST(LocationSelect, TheForestIsOfferedOnceTheHouseHasBeenLeft) {
    // The key counts by being there, not by its value: even an empty string offers the forest.
    for (std::optional<std::string> rumah :
         {std::optional<std::string>(), std::optional<std::string>("1"),
          std::optional<std::string>("")}) {
        Scenario s({.scene = "pilihlokasi", .beforeLoad = [rumah](Scenario& s) {
                        // Begins frozen, so the scale of 1 checked below must come from this
                        // scene.
                        s.world().time().setTimeScale(0);
                        if (rumah) s.settings().setString("rumah", *rumah);
                    }});
        s.frame();
        EXPECT_EQ(s.find("Hutan").activeSelf(), rumah.has_value()) << rumah.value_or("(none)");
        EXPECT_FLOAT_EQ(s.world().time().timeScale(), 1);
    }
}

TEST(LocationSelect, EachChoiceShowsTheTransitionAndChangesSceneASecondLater) {
    struct Case {
        const char* button;
        const char* scene;
        const char* room;  // stored "room" afterwards
    };
    // An empty room means that the button stored none, since getString gives an empty string for a
    // missing key. Only the forest goes through the loading screen and needs a room.
    for (const Case& c : {Case{"Rumah", "rumahanimasi", ""}, Case{"Hutan", "LoadScene", "hutan"},
                          Case{"Kembali", "MainMenu", ""}}) {
        Scenario s({.scene = "pilihlokasi", .beforeLoad = [](Scenario& s) {
                        addFlowScenes(s);
                        s.settings().setString("rumah", "1");
                    }});
        s.frame();
        click(s, c.button);
        EXPECT_TRUE(s.find("Animasi").activeSelf()) << c.button;
        s.seconds(0.8f);
        EXPECT_EQ(activeScene(s), "pilihlokasi") << c.button;
        // The change must come between 0.8 s and about 1.1 s after the click. until() stops as
        // soon as the scene is active, which matters for the loading screen because it moves on by
        // itself.
        EXPECT_TRUE(s.until([&] { return activeScene(s) == c.scene; }, 0.3f)) << c.button;
        EXPECT_EQ(s.settings().getString("room"), c.room) << c.button;
    }
}

TEST(DestroyDelay, RemovesItsObjectAfterItsGameTimeAndWaitsWhileTheGameIsPaused) {
    Scenario s({.scene = "tests/scenes/flow/hapus.json"});
    s.frames(2);
    // The object with no wait to speak of is gone after two frames.
    EXPECT_EQ(s.tryFind("Sekarang"), nullptr);
    s.seconds(1.8f);
    ASSERT_NE(s.tryFind("Darah"), nullptr);
    // The 3 s that follow are not game time. A delay counted in real time would run out here and
    // remove the object.
    s.world().time().setTimeScale(0);
    s.seconds(3);
    ASSERT_NE(s.tryFind("Darah"), nullptr);
    s.world().time().setTimeScale(1);
    // About 1.8 s of game time had passed before the pause, so these 0.3 s bring it to roughly 2.1
    // s and past the delay.
    s.seconds(0.3f);
    EXPECT_EQ(s.tryFind("Darah"), nullptr);
}

}  // namespace
}  // namespace samerti::test
