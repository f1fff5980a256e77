#include "game/enemy/HidePlace.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/player/PlayerController.h"

namespace samerti {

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
        .method("Interact", &HidePlace::Interact)
        .method("ExitHidePlace", &HidePlace::ExitHidePlace)
        .check(&HidePlace::checkConfiguration);
}

std::string HidePlace::checkConfiguration() const {
    if (std::string problem = requireSet("enterPlace", bool(enterPlace)); !problem.empty()) return problem;
    if (std::string problem = requireSet("outPlace", bool(outPlace)); !problem.empty()) return problem;
    return requireSet("enemyPosition", bool(enemyPosition));
}

void HidePlace::onCreate() {
    if (SceneObject* found = world().findWithTag("Player")) player = found->tryGet<PlayerController>();
}

void HidePlace::Interact() {
    if (!player) return;
    player->hidePlace = this;
    player->Hide(1);
    const Transform& entry = enterPlace->transform();
    player->transform().setPositionAndRotation(entry.position(), entry.rotation());
    const float entryYaw = entry.eulerAngles().y;
    player->clampByY = true;
    player->clampYaxis = {entryYaw + clampCameraX.x, entryYaw + clampCameraX.y};
    player->clampXaxis = clampCameraY;
    if (hidePlaceAnimation) hidePlaceAnimation->play(hidePlaceHideAnimationName);
    if (hideSound)
        if (Audio* audio = world().tryService<Audio>()) audio->playClipAtPoint(hideSound, transform().position());
}

void HidePlace::ExitHidePlace() {
    if (!player) return;
    const Transform& out = outPlace->transform();
    player->transform().setPositionAndRotation(out.position(), out.rotation());
    const float entryYaw = enterPlace->transform().eulerAngles().y;
    player->clampYaxis = {entryYaw, entryYaw};
    player->clampByY = false;
    player->clampXaxis = {-90, 90};
    player->hidePlace = nullptr;
    player->Hide(0);
    if (hidePlaceAnimation) hidePlaceAnimation->play(hidePlaceUnhideAnimationName);
    if (unhideSound)
        if (Audio* audio = world().tryService<Audio>()) audio->playClipAtPoint(unhideSound, transform().position());
}

}  // namespace samerti
