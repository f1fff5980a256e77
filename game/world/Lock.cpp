/*
 * Carries out the opening of a lock and its replay from a save. UnlockLock tells the door and
 * marks the lock open, then shares UnlockEvent with LoadState for the visible part.
 */
#include "game/world/Lock.h"

#include "engine/audio/Audio.h"
#include "engine/physics/Body.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace samerti {

void Lock::onCreate() { lockAnimation = object().tryGet<ClipPlayer>(); }

void Lock::UnlockLock() {
    if (door) {
        // Lowered before UpdateState, which reads the count: with two locks, 2 to 1 leaves the
        // door's body alone and 1 to 0 releases it.
        door->locksCount -= 1;
        door->UpdateState();
    }
    isOpen = true;
    if (Audio* audio = world().tryService<Audio>())
        audio->playClipAtPoint(unlockSound, transform().position());
    UnlockEvent();
    world().destroy(object(), 1.0f);
}

// Does not lower the door's count again, since the door's saved `locksCount` already reflects the
// opening.
void Lock::LoadState() {
    if (isOpen) UnlockEvent();
}

void Lock::UnlockEvent() {
    if (Body* body = object().tryGet<Body>()) body->isKinematic = false;
    if (lockAnimation) lockAnimation->play(unlockAnim);
}

std::string Lock::checkConfiguration() const {
    if (object().tryGet<Body>()) return "";
    return "field needItem: the lock needs a Body on its object, to drop when it opens";
}

void Lock::reflect(TypeBuilder<Lock>& t) {
    t.field("door", &Lock::door)
        .field("needItem", &Lock::needItem)
        .field("removeAfterOpen", &Lock::removeAfterOpen)
        .field("isOpen", &Lock::isOpen)
        .field("unlockAnim", &Lock::unlockAnim)
        .field("playItemAnim", &Lock::playItemAnim)
        .field("itemAnimation", &Lock::itemAnimation)
        .field("unlockSound", &Lock::unlockSound)
        .check(&Lock::checkConfiguration)
        .method("UnlockLock", &Lock::UnlockLock)
        .method("LoadState", &Lock::LoadState);
}

}  // namespace samerti
