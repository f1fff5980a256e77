#pragma once
// Inventory: the one item the player carries, held in view at one of several hand anchors. It
// lives on the player's object.
//
// Picking up (AddItem) moves the item's own object into the hand: its body turns kinematic, it
// becomes a child of its kind's anchor (ItemsDatabase record handPosID) and is drawn on the held
// item layer. Dropping lets it fall where the hand is; removing destroys it (a key used up).
// Picking up while holding swaps: the old item drops first. An item whose kind has no record in
// the table is not picked up (one log line names the id) and the hand stays as it was.
//
// The first pick-up of the object named "Screwdriver" shows the hint `objtxt` for 15 seconds,
// once per loading of the scene (cekitem).

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace samerti {

class ItemsDatabase;
class UiImage;
template <class T>
class TypeBuilder;

class Inventory : public Component {
public:
    Ref<SceneObject> objtxt;   // screwdriver hint panel; optional
    bool sudahmuncul = false;  // the screwdriver hint has been shown
    std::vector<Ref<SceneObject>>
        handsPos;                  // hand anchors; an anchor that plays hand clips has a ClipPlayer
    Ref<ItemsDatabase> database;   // the item table
    int CurrentItemID = -1;        // kind of the held item; -1 while the hand is empty
    Ref<SceneObject> CurrentItem;  // the held item's object; empty while the hand is empty
    int itemCameraLayerID = 0;     // layer of an item while held (drawn by the hand camera)
    int itemLayerID = 0;           // layer given back when it is dropped
    Ref<UiImage> DropButton;       // on-screen drop button: enabled exactly while holding

    // Takes `ItemGO` into the hand as an item of kind `ID`.
    void AddItem(int ID, Ref<SceneObject> ItemGO);
    // Lets the held item fall where the hand is; nothing when the hand is empty.
    void DropItem();
    // Destroys the held item (used up); nothing when the hand is empty.
    void RemoveItem();
    // Plays clip `animName` on the ClipPlayer of the anchor holding the current item.
    void PlayItemAnim(std::string animName);
    // Shows the screwdriver hint the first time the Screwdriver is held.
    void cekitem();
    // Hides the hint; runs as the delayed call "matikantxt".
    void matikantxt();

    void onCreate() override;

    static void reflect(TypeBuilder<Inventory>& t);

private:
    // "" when the level supplied what the inventory needs, otherwise what to fix.
    [[nodiscard]] std::string checkConfiguration() const;
    // Index in database->Items of the first record whose id is `id`; -1 when there is none.
    [[nodiscard]] int GetDatabaseID(int id) const;
    void emptyHand();

    int currentHandPos = 0;  // index in handsPos of the anchor holding the current item
};

}  // namespace samerti
