// The one held item: picked up into its kind's hand anchor, dropped where the hand is, swapped,
// used up, the screwdriver hint, and what the scene checker refuses. Played on
// tests/scenes/items.json through the scenario harness.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/ClipPlayer.h"
#include "engine/physics/Body.h"
#include "engine/ui/UiImage.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "tests/support/Scenario.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// The tests lean on fixed facts of this scene: the key Kunci has id 1 and goes to the anchor
// TanganKanan, the Screwdriver has id 2 and goes to TanganKiri, and the stone Batu has id 7, for
// which the Database holds no record. A change to the scene has to keep them.
constexpr const char* kScene = "tests/scenes/items.json";

// What the interaction ray does when the player picks an item up.
void pickUp(Scenario& s, std::string_view name) {
    // The id comes from the object's own Item component, so a test names only the object, and the
    // id checked later is the one the scene gave it.
    SceneObject& item = s.find(name);
    Inventory& inventory = s.get<Inventory>("Player");
    inventory.AddItem(item.get<Item>().itemID, &item);
    inventory.cekitem();
}

// The tight default suits poses compared with no frame in between. Tests that let physics run
// first pass 1e-3 instead.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A quaternion and its negation describe the same turn, so the sign of the dot product is dropped.
// The dot is the cosine of half the angle between the two: 0.9999 lets through about 1.6 degrees.
// Both inputs must have unit length.
bool sameRotation(Quat a, Quat b) {
    return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.9999f;
}

// Holds references, not copies, so one Hand taken early shows the state after each later call. It
// must not outlive the Scenario it came from.
struct Hand {
    Inventory& inventory;
    UiImage& dropButton;
};

Hand hand(Scenario& s) { return {s.get<Inventory>("Player"), s.get<UiImage>("TombolJatuh")}; }

TEST(Inventory, StartsEmptyWithTheDropButtonOff) {
    Scenario s({.scene = kScene});
    s.frame();
    Hand h = hand(s);
    EXPECT_EQ(h.inventory.CurrentItemID, -1);
    EXPECT_FALSE(h.inventory.CurrentItem);
    EXPECT_FALSE(h.dropButton.enabled());
}

// Checks the whole handover at once: id, handle, parent, local pose, physics and layer. The child
// Gagang is checked too, because changing only the root's layer would leave part of the key out of
// the hand camera.
TEST(Inventory, PickedUpItemIsHeldAtItsAnchorAndFollowsThePlayer) {
    Scenario s({.scene = kScene});
    s.seconds(0.5f);
    pickUp(s, "Kunci");
    Hand h = hand(s);
    SceneObject& key = s.find("Kunci");
    Transform& anchor = s.find("TanganKanan").transform();
    EXPECT_EQ(h.inventory.CurrentItemID, 1);
    EXPECT_EQ(h.inventory.CurrentItem.get(), &key);
    EXPECT_EQ(key.transform().parent(), &anchor);
    expectNear(key.transform().localPosition(), Vec3::zero());
    EXPECT_TRUE(sameRotation(key.transform().rotation(), anchor.rotation()));
    EXPECT_TRUE(key.get<Body>().isKinematic);
    EXPECT_EQ(key.layer(), 8);
    EXPECT_EQ(s.find("Gagang").layer(), 8);  // the whole item is drawn by the hand camera
    EXPECT_TRUE(h.dropButton.enabled());

    // Held, it neither falls nor stays behind when the player moves and turns.
    s.find("Player").transform().setPositionAndRotation({3, 1, -4}, Quat::euler({0, 90, 0}));
    // One second is long enough for a body that still obeyed gravity to drop metres away. The pose
    // is compared with the anchor as it is now, not with fixed coordinates, so the player may
    // settle on the floor meanwhile.
    s.seconds(1);
    expectNear(key.transform().position(), anchor.position(), 1e-3f);
    EXPECT_TRUE(sameRotation(key.transform().rotation(), anchor.rotation()));
}

TEST(Inventory, DroppedItemFallsFromTheHandAndCanBeTakenAgain) {
    Scenario s({.scene = kScene});
    s.seconds(0.5f);
    pickUp(s, "Kunci");
    s.seconds(0.5f);
    SceneObject& key = s.find("Kunci");
    // The hand's pose is copied before the drop, and no frame runs between the drop and the
    // checks, so gravity has not yet moved the key and the tight tolerance holds.
    const Vec3 atHand = s.find("TanganKanan").transform().position();
    const Quat turned = s.find("TanganKanan").transform().rotation();
    Hand h = hand(s);
    h.inventory.DropItem();

    EXPECT_EQ(h.inventory.CurrentItemID, -1);
    EXPECT_FALSE(h.inventory.CurrentItem);
    EXPECT_FALSE(h.dropButton.enabled());
    EXPECT_EQ(key.transform().parent(), nullptr);
    expectNear(key.transform().position(), atHand);  // let go where the hand was
    EXPECT_TRUE(sameRotation(key.transform().rotation(), turned));
    EXPECT_FALSE(key.get<Body>().isKinematic);
    EXPECT_EQ(key.layer(), 0);
    EXPECT_EQ(s.find("Gagang").layer(), 0);

    // The two bounds together show that the key came to rest on the floor: the upper one fails if
    // it hangs in the air, the lower one if it sinks through.
    s.seconds(2);
    EXPECT_LT(key.transform().position().y, 0.2f);  // it fell to the floor
    EXPECT_GT(key.transform().position().y, -0.05f);

    pickUp(s, "Kunci");
    EXPECT_EQ(h.inventory.CurrentItemID, 1);
    EXPECT_EQ(key.transform().parent(), &s.find("TanganKanan").transform());
}

// The swap has to undo everything the first pickup did to the key (parent, kinematic body, layer)
// before the second item counts as held. The drop button stays on, since the hand is full again at
// the end.
TEST(Inventory, PickingUpWhileHoldingDropsTheFirstAndHoldsTheSecondAtItsOwnAnchor) {
    Scenario s({.scene = kScene});
    s.seconds(0.5f);
    pickUp(s, "Kunci");
    const Vec3 atHand = s.find("TanganKanan").transform().position();
    pickUp(s, "Screwdriver");
    Hand h = hand(s);
    SceneObject& key = s.find("Kunci");
    SceneObject& screwdriver = s.find("Screwdriver");
    EXPECT_EQ(h.inventory.CurrentItemID, 2);
    EXPECT_EQ(h.inventory.CurrentItem.get(), &screwdriver);
    EXPECT_EQ(screwdriver.transform().parent(), &s.find("TanganKiri").transform());
    EXPECT_EQ(key.transform().parent(), nullptr);
    expectNear(key.transform().position(), atHand);
    EXPECT_FALSE(key.get<Body>().isKinematic);
    EXPECT_EQ(key.layer(), 0);
    EXPECT_TRUE(h.dropButton.enabled());
}

TEST(Inventory, TheFirstRecordOfAKindNamesItsAnchor) {
    // The table holds two records with id 1; the first says the right hand.
    Scenario s({.scene = kScene});
    s.frame();
    pickUp(s, "Kunci");
    EXPECT_EQ(s.find("Kunci").transform().parent(), &s.find("TanganKanan").transform());
}

TEST(Inventory, AnItemWithoutARecordIsNotPickedUpAndTheLogNamesIt) {
    // Run with an empty hand and with the key in it: a refused pickup must not cost the player
    // what she already holds.
    for (const bool holding : {false, true}) {
        Scenario s({.scene = kScene});
        s.seconds(0.5f);
        if (holding) pickUp(s, "Kunci");
        // Taken after half a second, when the stone has settled, so a difference later can only
        // come from the pickup.
        const Vec3 stone = s.find("Batu").transform().position();
        pickUp(s, "Batu");
        Hand h = hand(s);
        EXPECT_EQ(h.inventory.CurrentItemID, holding ? 1 : -1);
        EXPECT_EQ(h.inventory.CurrentItem.get(), holding ? &s.find("Kunci") : nullptr);
        EXPECT_EQ(h.dropButton.enabled(), holding);
        EXPECT_EQ(s.find("Batu").transform().parent(), nullptr);
        EXPECT_FALSE(s.find("Batu").get<Body>().isKinematic);
        expectNear(s.find("Batu").transform().position(), stone);
        // Exactly one line, although the pickup makes two calls on the inventory. Each pass builds
        // its own Scenario, so the count does not carry over.
        EXPECT_EQ(s.logCount("Item 7 has no Database record"), 1);
        if (holding)
            EXPECT_EQ(s.find("Kunci").transform().parent(), &s.find("TanganKanan").transform());
    }
}

TEST(Inventory, RemovingUsesTheItemUp) {
    Scenario s({.scene = kScene});
    s.frame();
    pickUp(s, "Kunci");
    Hand h = hand(s);
    h.inventory.RemoveItem();
    EXPECT_EQ(h.inventory.CurrentItemID, -1);
    EXPECT_FALSE(h.inventory.CurrentItem);
    EXPECT_FALSE(h.dropButton.enabled());
    // The hand is empty at once, but the object is looked for only after a frame has run. Its
    // child Gagang has to go with it.
    s.frame();
    EXPECT_EQ(s.tryFind("Kunci"), nullptr);
    EXPECT_EQ(s.tryFind("Gagang"), nullptr);
}

TEST(Inventory, TheHandClipPlaysOnTheAnchorHoldingTheItem) {
    Scenario s({.scene = kScene});
    s.frame();
    pickUp(s, "Kunci");
    Inventory& inventory = s.get<Inventory>("Player");
    inventory.PlayItemAnim("PutarKunci");
    EXPECT_TRUE(s.get<ClipPlayer>("TanganKanan").isPlaying("PutarKunci"));
    s.seconds(0.4f);
    // The angle is read in the 0 to 360 range, so 280 is the same turn as -80. The 5 degrees of
    // slack cover where the last frame falls within the clip.
    EXPECT_NEAR(s.find("TanganKanan").transform().localEulerAngles().z, 280, 5);  // the key turns

    // The left anchor has no clip player: nothing plays, the log says which anchor.
    pickUp(s, "Screwdriver");
    inventory.PlayItemAnim("PutarKunci");
    EXPECT_EQ(s.logCount("Inventory: hand anchor 1 has no ClipPlayer for PutarKunci"), 1);
}

TEST(Inventory, AHeldItemDestroyedElsewhereLeavesAnEmptyHandOnTheNextDrop) {
    Scenario s({.scene = kScene});
    s.frame();
    pickUp(s, "Kunci");
    // The inventory is not told about this. The next DropItem meets a handle whose object is gone
    // and still has to reset the id and switch the button off, or the hand would stay occupied.
    s.world().destroy(s.find("Kunci"));
    s.frame();
    Hand h = hand(s);
    h.inventory.DropItem();
    EXPECT_EQ(h.inventory.CurrentItemID, -1);
    EXPECT_FALSE(h.dropButton.enabled());
    pickUp(s, "Screwdriver");
    EXPECT_EQ(h.inventory.CurrentItemID, 2);
}

TEST(Inventory, DroppingOrRemovingWithAnEmptyHandChangesNothing) {
    Scenario s({.scene = kScene});
    s.seconds(0.5f);
    Hand h = hand(s);
    const Vec3 key = s.find("Kunci").transform().position();
    h.inventory.DropItem();
    h.inventory.RemoveItem();
    s.frame();
    EXPECT_EQ(h.inventory.CurrentItemID, -1);
    EXPECT_FALSE(h.dropButton.enabled());
    // Stops the test here if the key was removed, because the next line needs it.
    ASSERT_NE(s.tryFind("Kunci"), nullptr);
    expectNear(s.find("Kunci").transform().position(), key, 1e-3f);
}

// The first pickup starts the 15 seconds and nothing restarts them. The waits add up to 5 + 5 +
// 4.9 = 14.9 s with the hint still on, then 15.1 s with it off. Had the second pickup at 10 s
// started the time anew, the hint would last until 25 s.
TEST(Inventory, TheScrewdriverHintShowsOnceForFifteenSeconds) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    SceneObject& hint = s.find("TeksObeng");
    Inventory& inventory = s.get<Inventory>("Player");
    s.frame();
    pickUp(s, "Kunci");  // another item shows nothing
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_FALSE(inventory.sudahmuncul);

    pickUp(s, "Screwdriver");
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_TRUE(inventory.sudahmuncul);
    s.seconds(5);
    inventory.DropItem();
    s.seconds(5);
    pickUp(s, "Screwdriver");  // within the 15 seconds: the first call still ends the hint
    s.seconds(4.9f);
    EXPECT_TRUE(hint.activeSelf());
    s.seconds(0.2f);
    EXPECT_FALSE(hint.activeSelf());

    // A third pickup, after the hint has ended, must not bring it back: sudahmuncul was set by the
    // first one.
    inventory.DropItem();
    pickUp(s, "Screwdriver");
    s.frame();
    EXPECT_FALSE(hint.activeSelf());
}

// A level that leaves out what the inventory or an item needs is refused before anyone plays.
TEST(Inventory, TheSceneCheckerRefusesWhatTheLevelMustSupply) {
    struct Case {
        const char* pointer;   // into the scene's JSON
        nlohmann::json value;  // null: remove the key
        const char* message;
    };
    // The pointers go by position: object 1 is the Player with the Inventory as component 1,
    // object 2 holds the Database, and object 3 is Kunci with its Body as component 1. Reordering
    // the scene breaks them. The range cases sit just outside the limits: handPosID 2 and -1 with
    // two anchors, layer 32 when 31 is the last.
    const Case cases[] = {
        {"/objects/1/components/1/handsPos", nlohmann::json::array(),
         "object Player, component Inventory: field handsPos: empty"},
        {"/objects/1/components/1/handsPos/1", "",
         "component Inventory: field handsPos[1]: not set"},
        {"/objects/1/components/1/database", nullptr,
         "component Inventory: field database: not set"},
        {"/objects/1/components/1/DropButton", nullptr,
         "component Inventory: field DropButton: not set"},
        {"/objects/2/components/0/Items/1/handPosID", 2,
         "component Inventory: field database: Items[1] (Obeng, id 2) has handPosID 2, outside "
         "handsPos (2 anchors)"},
        {"/objects/2/components/0/Items/0/handPosID", -1,
         "Items[0] (Kunci, id 1) has handPosID -1"},
        {"/objects/1/components/1/itemCameraLayerID", 32,
         "field itemCameraLayerID: expected a layer 0 to 31"},
        {"/objects/3/components/1", nullptr,
         "object Kunci, component Item: field itemID: item 1 needs a Body"},
    };
    nlohmann::json base;
    std::ifstream(sourcePath(kScene)) >> base;
    for (const Case& c : cases) {
        TempFolder folder;
        // Each case damages a fresh copy, so one case's fault cannot cause the message another
        // expects.
        nlohmann::json scene = base;
        const nlohmann::json::json_pointer at(c.pointer);
        // Removal depends on the parent. For /objects/3/components/1 it is an array, so element 1
        // is erased by number and later ones move down; for /objects/1/components/1/database it is
        // an object, and the key is erased by name.
        if (nlohmann::json& parent = scene.at(at.parent_pointer()); c.value.is_null()) {
            if (parent.is_array()) parent.erase(std::stoul(at.back()));
            else parent.erase(at.back());
        } else {
            scene[at] = c.value;
        }
        const auto file = folder.root() / "items.json";
        std::ofstream(file) << scene.dump(1);
        try {
            // The scenario's data folder is named after the test too: keep it inside ours.
            Scenario s({.scene = file.string(), .dataFolder = folder.root() / "data"});
            // Reached only when the constructor did not throw, which means the checker let the
            // damaged scene through.
            ADD_FAILURE() << c.pointer << ": the scene loaded";
        } catch (const std::runtime_error& e) {
            // Looks for a part of the text, so a case can leave out whatever the checker writes
            // around it. The full text is printed on failure.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.pointer << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace samerti::test
