#pragma once
// Lock: a padlock, chain or board holding a door shut, opened by holding the item `needItem`.
// Opening it lowers the door's lock count, drops the lock (its body goes to the simulation),
// plays its clip and sound, and removes it 1.0 second later. Its object needs a Body.
//
// Operations by name: UnlockLock(), LoadState().

#include <string>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/world/Door.h"

namespace samerti {

template <class T>
class TypeBuilder;

class Lock : public Component {
public:
    Ref<Door> door;                // the door this lock holds shut; optional
    int needItem = 0;              // Item.itemID that opens the lock
    bool removeAfterOpen = false;  // the item is used up when the lock opens
    bool isOpen = false;           // saved
    std::string unlockAnim;        // clip played on the lock's own clip player
    bool playItemAnim = false;     // the hand plays `itemAnimation` when the lock opens
    std::string itemAnimation;
    Asset<AudioClip> unlockSound;

    void UnlockLock();
    // Drops the lock again when the save game says it was open.
    void LoadState();

    void onCreate() override;

    static void reflect(TypeBuilder<Lock>& t);

private:
    Ref<ClipPlayer> lockAnimation;  // the clip player of the lock's own object, when it has one

    // The unlock effect: the lock falls and plays its clip.
    void UnlockEvent();

    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
