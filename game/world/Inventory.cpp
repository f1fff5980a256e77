/*
 * Moves a single item object between the world and the player's hand. AddItem resolves the kind to
 * a table record and the record to an anchor, and only then changes anything; DropItem and
 * RemoveItem let go in different ways and both end in emptyHand. `currentHandPos` remembers the
 * anchor for PlayItemAnim. cekitem looks at the object held at that moment, so it has an effect
 * only after AddItem.
 */
#include "game/world/Inventory.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"
#include "game/world/ItemsDatabase.h"

namespace samerti {

namespace {

// The held item is drawn by the hand camera: its child meshes go with it.
void setLayerOfTree(SceneObject& object, int layer) {
    object.setLayer(layer);
    for (Transform* child : object.transform().children()) setLayerOfTree(child->object(), layer);
}

void setKinematic(SceneObject& object, bool kinematic) {
    if (Body* body = object.tryGet<Body>()) body->isKinematic = kinematic;
}

}  // namespace

void Inventory::onCreate() {
    if (DropButton) DropButton->setEnabled(false);
    CurrentItemID = -1;
}

// The first match wins when two records share an id. -1 stands for a missing database as well as a
// missing record, so AddItem may read `database` once the result is 0 or more.
int Inventory::GetDatabaseID(int id) const {
    if (!database) return -1;
    for (size_t i = 0; i < database->Items.size(); ++i)
        if (database->Items[i].id == id) return int(i);
    return -1;
}

void Inventory::AddItem(int ID, Ref<SceneObject> ItemGO) {
    if (!ItemGO) return;
    const int record = GetDatabaseID(ID);
    if (record < 0) {
        Log::warning("Item " + std::to_string(ID) + " has no Database record: not picked up");
        return;
    }
    const int anchor = database->Items[size_t(record)].handPosID;
    // The range is tested before the slot is read. With 3 anchors, 0 to 2 pass if set, while 3 or
    // -1 is refused; returning here leaves an item already held untouched.
    if (anchor < 0 || size_t(anchor) >= handsPos.size() || !handsPos[size_t(anchor)]) {
        Log::warning("Item " + std::to_string(ID) + ": handPosID " + std::to_string(anchor) +
                     " names no hand anchor: not picked up");
        return;
    }
    // Must come before `CurrentItem` is replaced, since DropItem lets go of whatever `CurrentItem`
    // names.
    if (CurrentItem) DropItem();

    CurrentItemID = ID;
    CurrentItem = ItemGO;
    // Keeps physics from moving the object while it follows the hand.
    setKinematic(*ItemGO, true);
    currentHandPos = anchor;
    Transform& hand = handsPos[size_t(anchor)]->transform();
    Transform& item = ItemGO->transform();
    item.setParent(&hand);
    // Position and rotation are both overwritten, so the pose the item had in the world does not
    // carry over into the hand.
    item.setLocalPosition(Vec3::zero());
    item.setRotation(hand.rotation());
    setLayerOfTree(*ItemGO, itemCameraLayerID);
    if (DropButton) DropButton->setEnabled(true);
}

// A held item destroyed by someone else leaves the hand empty too: the id, the object and the
// drop button always agree.
void Inventory::DropItem() {
    if (SceneObject* item = CurrentItem.get()) {
        setLayerOfTree(*item, itemLayerID);
        // Detached before the body goes back to the simulation, so the item falls free of the
        // hand's movement.
        item->transform().setParent(nullptr);
        setKinematic(*item, false);
    }
    emptyHand();
}

void Inventory::RemoveItem() {
    if (SceneObject* item = CurrentItem.get()) world().destroy(*item);
    emptyHand();
}

// `currentHandPos` keeps its value, so PlayItemAnim still reaches the last anchor used after
// RemoveItem has emptied the hand.
void Inventory::emptyHand() {
    CurrentItemID = -1;
    if (DropButton) DropButton->setEnabled(false);
    CurrentItem = nullptr;
}

void Inventory::PlayItemAnim(std::string animName) {
    if (currentHandPos < 0 || size_t(currentHandPos) >= handsPos.size()) return;
    const Ref<SceneObject>& anchor = handsPos[size_t(currentHandPos)];
    ClipPlayer* player = anchor ? anchor->tryGet<ClipPlayer>() : nullptr;
    if (!player) {
        Log::warning("Inventory: hand anchor " + std::to_string(currentHandPos) +
                     " has no ClipPlayer for " + animName);
        return;
    }
    player->play(animName);
}

void Inventory::cekitem() {
    // The test is on the object's name, not its kind. `sudahmuncul` lets the rest run once, so
    // cekitem never has two hides pending.
    if (sudahmuncul || !CurrentItem || CurrentItem->name() != "Screwdriver") return;
    sudahmuncul = true;
    if (objtxt) objtxt->setActive(true);
    callLater("matikantxt", 15);
}

void Inventory::matikantxt() {
    if (objtxt) objtxt->setActive(false);
}

std::string Inventory::checkConfiguration() const {
    if (handsPos.empty()) return "field handsPos: empty, the level must supply the hand anchors";
    for (size_t i = 0; i < handsPos.size(); ++i)
        if (!handsPos[i]) return requireSet("handsPos[" + std::to_string(i) + "]", false);
    if (!database) return requireSet("database", false);
    if (!DropButton) return requireSet("DropButton", false);
    // Finds the records AddItem would refuse for their anchor: with 3 anchors a handPosID of 3 is
    // reported. `database` was tested above, so it can be read here.
    for (size_t i = 0; i < database->Items.size(); ++i) {
        const Database& record = database->Items[i];
        if (record.handPosID < 0 || size_t(record.handPosID) >= handsPos.size())
            return "field database: Items[" + std::to_string(i) + "] (" + record.name + ", id " +
                   std::to_string(record.id) + ") has handPosID " +
                   std::to_string(record.handPosID) + ", outside handsPos (" +
                   std::to_string(handsPos.size()) + " anchors)";
    }
    for (const auto& [field, layer] :
         {std::pair{"itemCameraLayerID", itemCameraLayerID}, std::pair{"itemLayerID", itemLayerID}})
        if (layer < 0 || layer > 31)
            return "field " + std::string(field) + ": expected a layer 0 to 31, got " +
                   std::to_string(layer);
    return "";
}

void Inventory::reflect(TypeBuilder<Inventory>& t) {
    t.field("objtxt", &Inventory::objtxt)
        .field("sudahmuncul", &Inventory::sudahmuncul)
        .field("handsPos", &Inventory::handsPos)
        .field("database", &Inventory::database)
        .field("CurrentItemID", &Inventory::CurrentItemID)
        .field("CurrentItem", &Inventory::CurrentItem)
        .field("itemCameraLayerID", &Inventory::itemCameraLayerID)
        .field("itemLayerID", &Inventory::itemLayerID)
        .field("DropButton", &Inventory::DropButton)
        .check(&Inventory::checkConfiguration)
        .method("AddItem", &Inventory::AddItem)
        .method("DropItem", &Inventory::DropItem)
        .method("RemoveItem", &Inventory::RemoveItem)
        .method("PlayItemAnim", &Inventory::PlayItemAnim)
        .method("cekitem", &Inventory::cekitem)
        .method("matikantxt", &Inventory::matikantxt);
}

}  // namespace samerti
