// The held item in a level with the player: dropped with the "Drop" button (keyboard and the
// on-screen button), dropped when the ghost catches her in the open or in a bed, and the
// screwdriver hint. Played on tests/scenes/items-rumah.json.

#include <gtest/gtest.h>

#include "engine/physics/Body.h"
#include "engine/ui/UiImage.h"
#include "game/enemy/HidePlace.h"
#include "game/player/PlayerController.h"
#include "game/world/Inventory.h"
#include "game/world/Item.h"
#include "tests/support/Scenario.h"

namespace samerti::test {
namespace {

constexpr const char* kScene = "tests/scenes/items-rumah.json";
constexpr float kReleased = 3.2f;  // the lives screen lets the player go after 3 seconds

// What the interaction ray does when the player picks an item up.
void pickUp(Scenario& s, std::string_view name) {
    SceneObject& item = s.find(name);
    Inventory& inventory = s.get<Inventory>("Player");
    inventory.AddItem(item.get<Item>().itemID, &item);
    inventory.cekitem();
}

void expectDropped(Scenario& s, std::string_view name) {
    const Inventory& inventory = s.get<Inventory>("Player");
    EXPECT_EQ(inventory.CurrentItemID, -1);
    EXPECT_FALSE(inventory.CurrentItem);
    EXPECT_FALSE(s.get<UiImage>("TombolBuang").enabled());
    EXPECT_EQ(s.find(name).transform().parent(), nullptr);
    EXPECT_FALSE(s.find(name).get<Body>().isKinematic);
}

TEST(HeldItem, TheDropButtonLetsItGoWithTheKeyboardAndWithAFinger) {
    struct Case {
        ControlScheme controls;
        const char* script;
    };
    for (const Case& c :
         {Case{ControlScheme::Pc, "0 tap Drop\n"},
          Case{ControlScheme::Pc, "0 key down Q\n0.1 key up Q\n"},
          Case{ControlScheme::Touch, "0 touch begin 3 1000 120\n0.1 touch end 3\n"}}) {
        SCOPED_TRACE(c.script);
        Scenario s({.scene = kScene, .frameDt = 0.02f, .controls = c.controls});
        s.seconds(kReleased);
        pickUp(s, "Screwdriver");
        EXPECT_EQ(s.find("Screwdriver").transform().parent(), &s.find("Tangan").transform());
        EXPECT_TRUE(s.get<UiImage>("TombolBuang").enabled());
        s.play(c.script);
        s.seconds(0.3f);
        expectDropped(s, "Screwdriver");
    }
}

TEST(HeldItem, ACatchDropsTheHeldItemInTheOpenAndInABed) {
    for (const bool inBed : {false, true}) {
        SCOPED_TRACE(inBed ? "in a bed" : "in the open");
        Scenario s({.scene = kScene, .frameDt = 0.02f});
        s.seconds(kReleased);
        PlayerController& p = s.get<PlayerController>("Player");
        pickUp(s, "Screwdriver");
        if (inBed) {
            s.get<HidePlace>("Ranjang").Interact();
            s.seconds(0.2f);
            p.CatchPlayer(3, "KameraRanjang");
        } else {
            p.CatchPlayer(1, "");
        }
        expectDropped(s, "Screwdriver");
        const float dropped = s.find("Screwdriver").transform().position().y;
        s.seconds(1);
        EXPECT_LT(s.find("Screwdriver").transform().position().y, dropped);  // it falls
    }
}

TEST(HeldItem, TheScrewdriverHintShowsOnceInTheLevel) {
    Scenario s({.scene = kScene, .frameDt = 0.02f});
    s.seconds(kReleased);
    SceneObject& hint = s.find("TeksObeng");
    pickUp(s, "Screwdriver");
    EXPECT_TRUE(hint.activeSelf());
    s.play("0 tap Drop\n");
    s.seconds(15);
    EXPECT_FALSE(hint.activeSelf());
    pickUp(s, "Screwdriver");
    s.frame();
    EXPECT_FALSE(hint.activeSelf());
}

}  // namespace
}  // namespace samerti::test
