#pragma once
// Interact: the player's interaction ray, on her camera. Every frame it looks straight ahead at
// most `rayDistance` against `interactLayers`; the nearest hit is the target when its object is
// tagged `interactTag` (an untagged object in front hides a tagged one behind it). While there
// is a target `interactButton` is lit, and when "Interact" goes down the target is acted on by
// the first of its components that applies:
//   InteractCallEvent  its event list runs;
//   Item               picked up (its sound at the camera, then Inventory.AddItem and cekitem);
//   Lock               opened when the held item is its needItem and it is still shut (the item
//                      used up if removeAfterOpen, the hand clip if playItemAnim); otherwise
//                      nothing;
//   DoorSiders         a locked door with its key in hand is unlocked (the key used up) without
//                      opening; otherwise the side's InteractWithDoor (open, close or rattle).
//
// Requires `inventory` (on the player's object, whose PlayerController it takes at creation)
// and `interactButton`.

#include <string>

#include "engine/physics/Layers.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace samerti {

class Inventory;
class PlayerController;
class SceneObject;
class UiImage;
template <class T>
class TypeBuilder;

class Interact : public Component {
public:
    float rayDistance = 0;        // units: reach of the ray
    LayerMask interactLayers;     // what the ray can hit
    std::string interactTag;      // the tag an object needs to be acted on
    Ref<Inventory> inventory;     // the player's
    Ref<UiImage> interactButton;  // lit only while a target is aimed at

    void onCreate() override;
    void onFrame() override;

    static void reflect(TypeBuilder<Interact>& t);

private:
    // The tagged object hit nearest along the ray, or nullptr.
    [[nodiscard]] SceneObject* RayCastCheck() const;
    void interactWith(SceneObject& target);
    [[nodiscard]] std::string checkConfiguration() const;

    Ref<PlayerController> player;  // on the inventory's object, taken at creation
};

}  // namespace samerti
