/*
 * Casts one ray per frame from this object along its forward direction and lets the result drive
 * both the prompt image and the handling of presses. onFrame gets a target from RayCastCheck, sets
 * interactButton to match, and passes the target to interactWith only in a frame where "Interact"
 * went down. Locks and doors are then decided by comparing the inventory's CurrentItemID with the
 * item they ask for.
 */
#include "game/player/Interact.h"

#include "engine/audio/Audio.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"
#include "game/player/InteractCallEvent.h"
#include "game/player/PlayerController.h"
#include "game/world/Door.h"
#include "game/world/DoorSiders.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "game/world/Lock.h"

namespace samerti {

void Interact::reflect(TypeBuilder<Interact>& t) {
    t.field("rayDistance", &Interact::rayDistance)
        .field("interactLayers", &Interact::interactLayers)
        .field("interactTag", &Interact::interactTag)
        .field("inventory", &Interact::inventory)
        .field("interactButton", &Interact::interactButton)
        .check(&Interact::checkConfiguration);
}

// Reports one problem at a time: with both references unset the message names inventory, and
// interactButton comes up once that one is set.
std::string Interact::checkConfiguration() const {
    if (std::string p = requireSet("inventory", bool(inventory)); !p.empty()) return p;
    return requireSet("interactButton", bool(interactButton));
}

void Interact::onCreate() {
    if (inventory) player = inventory->object().tryGet<PlayerController>();
}

SceneObject* Interact::RayCastCheck() const {
    const Physics* physics = world().tryService<Physics>();
    if (!physics) return nullptr;
    const auto hit = physics->rayCast(transform().position(), transform().forward(), rayDistance,
                                      interactLayers);
    if (!hit || !hit->object || hit->object->tag() != interactTag) return nullptr;
    return hit->object;
}

void Interact::onFrame() {
    SceneObject* target = RayCastCheck();
    if (!target) {
        // Darkened before returning, or the prompt would stay lit after the player looks away.
        if (interactButton) interactButton->setEnabled(false);
        return;
    }
    if (interactButton) interactButton->setEnabled(true);
    const VirtualInput* buttons = world().tryService<VirtualInput>();
    if (!buttons || !buttons->wentDown("Interact")) return;
    interactWith(*target);
}

void Interact::interactWith(SceneObject& target) {
    if (InteractCallEvent* event = target.tryGet<InteractCallEvent>()) {
        event->interactEvent.invoke();
        return;
    }
    // Event objects are handled above and work without an inventory; everything below needs one.
    if (!inventory) return;
    Inventory& hand = *inventory;
    if (Item* item = target.tryGet<Item>()) {
        if (item->pickupSound)
            if (Audio* audio = world().tryService<Audio>())
                audio->playClipAtPoint(item->pickupSound, transform().position());
        hand.AddItem(item->itemID, &target);
        hand.cekitem();
        return;
    }
    if (Lock* lock = target.tryGet<Lock>()) {
        if (hand.CurrentItemID == lock->needItem && !lock->isOpen) {
            if (lock->removeAfterOpen) hand.RemoveItem();
            if (lock->playItemAnim) hand.PlayItemAnim(lock->itemAnimation);
            lock->UnlockLock();
        }
        // Returns even when the lock stayed shut, so a DoorSiders on the same object is not
        // reached.
        return;
    }
    if (DoorSiders* side = target.tryGet<DoorSiders>()) {
        Door* door = side->genDoor.get();
        if (door && door->locked && hand.CurrentItemID == door->keyID) {
            hand.RemoveItem();
            // Unlocking ends this press; opening the door takes another one.
            door->UnlockDoor();
        } else {
            side->InteractWithDoor();
        }
    }
}

}  // namespace samerti
