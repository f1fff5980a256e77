#pragma once
// HidePlace: a bed or a chest the player crawls into to escape the hunting ghost. Entering
// (Interact, bound to the furniture's interaction event list) puts the player at `enterPlace`,
// crouched, with the look limited around the entry yaw; leaving (ExitHidePlace, called by the
// player's "Unhide" button) puts her standing at `outPlace`. Whether it is occupied is the
// player's `hidePlace`; the enemy reads the rest of the fields to search it.
//
// Requires `enterPlace`, `outPlace` and an active object tagged "Player" with a PlayerController
// when it is created; the animation and the sounds are optional.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/enemy/HidePlaceType.h"

namespace samerti {

class ClipPlayer;
class PlayerController;
template <class T>
class TypeBuilder;

class HidePlace : public Component {
public:
    HidePlaceType hidePlaceType = HidePlaceType::bed;
    Ref<SceneObject> enterPlace;      // the player's position and rotation inside
    Ref<SceneObject> outPlace;        // the player's position and rotation on leaving
    Ref<SceneObject> enemyPosition;   // where the enemy stands to search (and, at a bed, to attack)
    int enemyAnimationState = 0;      // the enemy's "HitID" before attacking a player in this bed
    std::string cameraAnimationName;  // camera clip the player plays when caught in this bed
    Vec2 clampCameraX;                // degrees: yaw offsets (lowest, highest) from the entry yaw
    Vec2 clampCameraY;                // degrees: pitch range (lowest, highest) while inside
    Asset<AudioClip> hideSound;       // optional, on entering
    Asset<AudioClip> unhideSound;     // optional, on leaving
    Ref<ClipPlayer> hidePlaceAnimation;        // optional: animates the furniture
    std::string hidePlaceHideAnimationName;    // clip on entering
    std::string hidePlaceUnhideAnimationName;  // clip on leaving, and when the enemy opens a chest

    // Hides the player here.
    void Interact();
    // Lets the player out.
    void ExitHidePlace();

    void onCreate() override;

    static void reflect(TypeBuilder<HidePlace>& t);

private:
    [[nodiscard]] std::string checkConfiguration() const;

    Ref<PlayerController> player;  // of the object tagged "Player", found at creation
};

}  // namespace samerti
