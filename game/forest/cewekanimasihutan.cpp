/*
 * Plays the forest's opening cut-scene and then hands the level to the player. Two independent
 * clocks start together: a delayed call for her spoken line and the routine selesai for the
 * visible steps. The player and the controls are switched on under the loading overlay, so the
 * change is hidden until the overlay goes.
 */
#include "game/forest/cewekanimasihutan.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/app/Settings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/flow/GameControll.h"

namespace samerti {

void cewekanimasihutan::onStart() {
    // The key's presence decides, whatever its value; when it exists this component starts neither
    // clock and leaves the music alone.
    if (world().service<Settings>().has("animasihutan")) return;
    if (musikbg) musikbg->stop();
    startRoutine("selesai", selesai());
    callLater("bicara", 4);
}

void cewekanimasihutan::bicara() {
    Log::info("bicara");
    if (musik) musik->play();
}

// The waits add up. With waktutunggu at 10, the animation object shows at 10 s, the overlay and
// the player at 12 s, the brightening starts at 17 s and the intro goes at 19 s. Her line stays at
// 4 s whatever waktutunggu is.
Routine cewekanimasihutan::selesai() {
    co_await seconds(waktutunggu);
    if (objanimasi) objanimasi->setActive(true);
    co_await seconds(2);
    if (objloading) objloading->setActive(true);
    aktifkan();
    co_await seconds(5);
    if (objloading) world().destroy(*objloading);
    if (animasi) animasi->play("terang");
    co_await seconds(2);
    if (objanimasi) world().destroy(*objanimasi);
    // The component's own object goes last, because the routine belongs to it.
    world().destroy(object());
}

void cewekanimasihutan::aktifkan() {
    if (musikbg) musikbg->play();
    if (objcewek) world().destroy(*objcewek);
    if (objplayer) objplayer->setActive(true);
    if (objui) objui->setActive(true);
}

void cewekanimasihutan::reflect(TypeBuilder<cewekanimasihutan>& t) {
    using C = cewekanimasihutan;
    t.field("gm", &C::gm)
        .field("animasi", &C::animasi)
        .field("musik", &C::musik)
        .field("musikbg", &C::musikbg)
        .field("objplayer", &C::objplayer)
        .field("objui", &C::objui)
        .field("objanimasi", &C::objanimasi)
        .field("objcewek", &C::objcewek)
        .field("objloading", &C::objloading)
        .field("waktutunggu", &C::waktutunggu)
        .method("bicara", &C::bicara);
}

}  // namespace samerti
