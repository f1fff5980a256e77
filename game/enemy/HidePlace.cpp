/*
 * Moves the player into and out of one piece of furniture. Interact and ExitHidePlace are a pair:
 * what the first sets on the player (hidePlace, the look limits, the Hide state) the second takes
 * back, so a change to one needs its counterpart in the other. Enemy compares the player's
 * hidePlace with the place it is searching, which makes that reference the link between both
 * sides.
 */
#include "game/enemy/HidePlace.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/player/PlayerController.h"

namespace samerti {

void HidePlace::onCreate() {
    SceneObject* tagged = world().findWithTag("Player");
    PlayerController* found = tagged ? tagged->tryGet<PlayerController>() : nullptr;
    if (!found)
        Log::error(
            "HidePlace " + object().name() +
            ": no active object tagged Player with a PlayerController; nobody can hide here");
    // Stays empty after the error; Interact and ExitHidePlace then return before changing
    // anything.
    player = found;
}

void HidePlace::Interact() {
    if (!player || !enterPlace) return;
    PlayerController& p = *player;
    p.hidePlace = this;
    p.Hide(1);
    const Transform& inside = enterPlace->transform();
    p.transform().setPositionAndRotation(inside.position(), inside.rotation());
    const float entryYaw = inside.eulerAngles().y;
    p.clampByY = true;
    // The names cross over: clampCameraX limits the yaw and goes to clampYaxis, clampCameraY
    // limits the pitch and goes to clampXaxis. With an entry yaw of 90 and offsets of -40 and 40,
    // the yaw range is 50 to 130.
    p.clampYaxis = {entryYaw + clampCameraX.x, entryYaw + clampCameraX.y};
    p.clampXaxis = clampCameraY;
    if (hidePlaceAnimation) hidePlaceAnimation->play(hidePlaceHideAnimationName);
    if (hideSound)
        if (Audio* audio = world().tryService<Audio>())
            audio->playClipAtPoint(hideSound, transform().position());
}

void HidePlace::ExitHidePlace() {
    // enterPlace is needed on leaving as well, for the entry yaw below.
    if (!player || !outPlace || !enterPlace) return;
    PlayerController& p = *player;
    const Transform& outside = outPlace->transform();
    p.transform().setPositionAndRotation(outside.position(), outside.rotation());
    const float entryYaw = enterPlace->transform().eulerAngles().y;
    p.clampYaxis = {entryYaw, entryYaw};
    p.clampByY = false;
    // Gives back the full pitch range, straight up to straight down, the same values
    // GameControll::Respawn sets.
    p.clampXaxis = {-90, 90};
    p.hidePlace = nullptr;
    p.Hide(0);
    if (hidePlaceAnimation) hidePlaceAnimation->play(hidePlaceUnhideAnimationName);
    if (unhideSound)
        if (Audio* audio = world().tryService<Audio>())
            audio->playClipAtPoint(unhideSound, transform().position());
}

std::string HidePlace::checkConfiguration() const {
    if (!enterPlace) return requireSet("enterPlace", false);
    return requireSet("outPlace", bool(outPlace));
}

void HidePlace::reflect(TypeBuilder<HidePlace>& t) {
    t.field("hidePlaceType", &HidePlace::hidePlaceType)
        .field("enterPlace", &HidePlace::enterPlace)
        .field("outPlace", &HidePlace::outPlace)
        .field("enemyPosition", &HidePlace::enemyPosition)
        .field("enemyAnimationState", &HidePlace::enemyAnimationState)
        .field("cameraAnimationName", &HidePlace::cameraAnimationName)
        .field("clampCameraX", &HidePlace::clampCameraX)
        .field("clampCameraY", &HidePlace::clampCameraY)
        .field("hideSound", &HidePlace::hideSound)
        .field("unhideSound", &HidePlace::unhideSound)
        .field("hidePlaceAnimation", &HidePlace::hidePlaceAnimation)
        .field("hidePlaceHideAnimationName", &HidePlace::hidePlaceHideAnimationName)
        .field("hidePlaceUnhideAnimationName", &HidePlace::hidePlaceUnhideAnimationName)
        .check(&HidePlace::checkConfiguration)
        .method("Interact", &HidePlace::Interact)
        .method("ExitHidePlace", &HidePlace::ExitHidePlace);
}

}  // namespace samerti
