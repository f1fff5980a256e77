#pragma once
// Item: marks a scene object the player can pick up. It has no behaviour of its own: the
// inventory moves the very object into the hand and lets it fall again. The object needs a Body.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class Item : public Component {
public:
    int itemID = 0;                // the kind: matched with Database.id, Door.keyID, Lock.needItem
    std::string itemName;          // display name; not read in play
    Asset<AudioClip> pickupSound;  // played at the camera when picked up

    static void reflect(TypeBuilder<Item>& t);

private:
    [[nodiscard]] std::string checkConfiguration() const;
};

}  // namespace samerti
