/*
 * Drives the location select, where each button shows a transition and leaves a second later
 * through a delayed call. The delayed methods are looked up by the names registered in reflect, so
 * the strings in both places have to match.
 */
#include "game/flow/scrlevel.h"

#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/ads/ads.h"
#include "game/flow/MenuVolume.h"

namespace samerti {

void scrlevel::reflect(TypeBuilder<scrlevel>& t) {
    t.field("objanimasi", &scrlevel::objanimasi)
        .field("objhutan", &scrlevel::objhutan)
        .method("rumah", &scrlevel::rumah)
        .method("hutan", &scrlevel::hutan)
        .method("menu", &scrlevel::menu)
        .method("rumahsamerti", &scrlevel::rumahsamerti)
        .method("hutansamerti", &scrlevel::hutansamerti)
        .method("kembalimenu", &scrlevel::kembalimenu);
}

void scrlevel::onStart() {
    world().time().setTimeScale(1);
    world().service<Audio>().setVolume(storedVolume(world()));
    // Any stored "rumah" value shows the forest object, since only the key's presence is tested;
    // GameControll stores it when leaving through selanjutnya.
    if (objhutan) objhutan->setActive(world().service<Settings>().has("rumah"));
    if (ads::Instance) ads::Instance->ShowBannerAd();
}

void scrlevel::rumah() {
    if (objanimasi) objanimasi->setActive(true);
    callLater("rumahsamerti", 1);
}

void scrlevel::hutan() {
    if (objanimasi) objanimasi->setActive(true);
    callLater("hutansamerti", 1);
}

void scrlevel::menu() {
    if (objanimasi) objanimasi->setActive(true);
    callLater("kembalimenu", 1);
}

// Unlike the forest, this scene is loaded directly, so "room" is left untouched.
void scrlevel::rumahsamerti() { world().scenes().load("rumahanimasi"); }

void scrlevel::hutansamerti() {
    // Has to come before the load, because SceneLoader reads "room" as soon as it is created.
    world().service<Settings>().setString("room", "hutan");
    world().scenes().load("LoadScene");
}

void scrlevel::kembalimenu() { world().scenes().load("MainMenu"); }

}  // namespace samerti
