/*
 * Runs the main menu by turning button presses into stored settings and scene changes. Starting
 * and continuing share one pattern: the button method stores "LoadGame", switches on the
 * transition and schedules a second method by name, which loads the next scene. The settings carry
 * the choice across the scene change, so they have to be written before the load.
 */
#include "game/flow/MainMenu.h"

#include <filesystem>
#include <system_error>

#include "engine/app/App.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/ads/ads.h"
#include "game/flow/MenuVolume.h"

namespace samerti {

// The delayed halves mulaisekarang and lanjutkansekarang are registered too, because callLater
// finds them by these strings.
void MainMenu::reflect(TypeBuilder<MainMenu>& t) {
    t.field("objanimasi", &MainMenu::objanimasi)
        .field("objrating", &MainMenu::objrating)
        .field("objlanjutkan", &MainMenu::objlanjutkan)
        .field("kontroliklan", &MainMenu::kontroliklan)
        .method("Mulai", &MainMenu::Mulai)
        .method("Lanjutkan", &MainMenu::Lanjutkan)
        .method("pengujian", &MainMenu::pengujian)
        .method("QuitGame", &MainMenu::QuitGame)
        .method("suka", &MainMenu::suka)
        .method("tidaksuka", &MainMenu::tidaksuka)
        .method("periksarating", &MainMenu::periksarating)
        .method("mulaisekarang", &MainMenu::mulaisekarang)
        .method("lanjutkansekarang", &MainMenu::lanjutkansekarang);
}

void MainMenu::onStart() {
    world().service<App>().setTargetFrameRate(60);
    world().time().setTimeScale(1);
    world().service<Audio>().setVolume(storedVolume(world()));
    periksarating();
    if (objlanjutkan) objlanjutkan->setActive(adaSimpanan());
    if (ads::Instance) ads::Instance->ShowBannerAd();
}

bool MainMenu::adaSimpanan() const {
    const Settings& settings = world().service<Settings>();
    if (settings.getInt("HasSaveGame", 0) == 0) return false;
    if (settings.getString(kSaveSceneKey).empty()) return false;
    // With an error code passed in, a file system error makes this return false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(world().service<App>().dataFolder() / kSaveFileName,
                                            ec);
}

void MainMenu::periksarating() {
    const Settings& settings = world().service<Settings>();
    // Only the presence of the keys counts, not their values. Nothing here hides the prompt, so it
    // has to start inactive in the scene.
    if (settings.has("tamat") && !settings.has("sudahrating") && objrating)
        objrating->setActive(true);
}

void MainMenu::Mulai() {
    world().service<Settings>().setInt("LoadGame", 0);
    if (objanimasi) objanimasi->setActive(true);
    callLater("mulaisekarang", 1);
}

void MainMenu::mulaisekarang() { world().scenes().load("pilihlokasi"); }

void MainMenu::Lanjutkan() {
    // Checked again here because objlanjutkan is optional, so the button may not have been hidden
    // at start.
    if (!adaSimpanan()) return;
    world().service<Settings>().setInt("LoadGame", 1);
    if (objanimasi) objanimasi->setActive(true);
    callLater("lanjutkansekarang", 1);
}

void MainMenu::lanjutkansekarang() {
    Settings& settings = world().service<Settings>();
    // The loading screen takes its target from "room", so the saved level is copied there before
    // the load.
    settings.setString("room", settings.getString(kSaveSceneKey));
    world().scenes().load("LoadScene");
}

void MainMenu::pengujian() { world().scenes().load("pengujian"); }

void MainMenu::QuitGame() { world().service<App>().quit(); }

void MainMenu::suka() {
    App& app = world().service<App>();
    app.openUrl(app.storePageUrl());
    world().service<Settings>().setString("sudahrating", "1");
    if (objrating) objrating->setActive(false);
}

void MainMenu::tidaksuka() {
    world().service<Settings>().setString("sudahrating", "1");
    if (objrating) objrating->setActive(false);
}

}  // namespace samerti
