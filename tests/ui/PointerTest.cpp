// Pointer events: what is under which finger, the order of button events, and the mouse.

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

namespace samerti::test {
namespace {

// Writes every pointer event it gets as "<object> <event> <pointer>".
class Probe : public Component, public PointerHandler {
public:
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }

private:
    // The line holds the name of the object that carries the probe, not of the graphic that was
    // hit, as in "Left drag 3". Scenes with a UiTestNote write to the same journal.
    void note(const char* what, const PointerEvent& e) {
        journal().push_back(object().name() + " " + what + " " + std::to_string(e.pointerId));
    }
};

using Pointers = UiFixture;

TEST_F(Pointers, OverUiIsAskedPerFinger) {
    UiImage& button = image("Button", {100, 100}, {100, 100});
    UiText& label = image("Panel", {600, 300}, {100, 100}).object().add<UiText>();
    // The image would catch the finger itself, while a text does so only once its raycastTarget is
    // set.
    label.object().get<UiImage>().setEnabled(false);  // only the label is left there
    input.touchBegin(1, {100, 100});
    input.touchBegin(2, {600, 300});
    step();
    EXPECT_TRUE(ui.isPointerOverUi(1));
    EXPECT_FALSE(ui.isPointerOverUi(2)) << "texts and disabled images do not catch pointers";
    EXPECT_FALSE(ui.isPointerOverUi(7)) << "a finger that is not down";

    // No step follows these changes, so each query has to look at the current flags instead of a
    // result kept from the last frame.
    button.raycastTarget = false;
    EXPECT_FALSE(ui.isPointerOverUi(1)) << "answers use the UI as it is now";
    button.raycastTarget = true;
    button.object().setActive(false);
    EXPECT_FALSE(ui.isPointerOverUi(1));
    button.object().setActive(true);
    canvas.setEnabled(false);
    EXPECT_FALSE(ui.isPointerOverUi(1));
    canvas.setEnabled(true);

    // The button is centred on 100 and 100 wide, so it ends at x = 150.
    input.touchMove(1, {151, 100});  // just past the right edge
    step();
    EXPECT_FALSE(ui.isPointerOverUi(1));
    input.touchEnd(2);
    // The label becomes a target only now, so the ended touch has something to be over in its last
    // frame.
    label.raycastTarget = true;
    step();
    EXPECT_TRUE(ui.isPointerOverUi(2)) << "an ended touch is listed in its last frame";
    step();
    EXPECT_FALSE(ui.isPointerOverUi(2));
}

TEST_F(Pointers, TheTopmostTargetGetsThePress) {
    // Under spans x from 50 to 150 and Over from 70 to 170, so a press at 90 meets both and one at
    // 60 only Under.
    image("Under", {100, 100}, {100, 100}).object().add<Probe>();
    image("Over", {120, 100}, {100, 100}).object().add<Probe>();
    Canvas& popup = world.create("Popup").add<Canvas>();
    // Matches the 800 x 600 screen, so the popup's units are pixels like those of the fixture's
    // canvas.
    popup.referenceResolution = {800, 600};
    popup.sortingOrder = 1;
    image("OnPopup", {200, 100}, {60, 60}, &popup.transform()).object().add<Probe>();
    // A label catching pointers hands them to the button it belongs to.
    UiImage& button = image("Button", {500, 500}, {100, 100});
    button.object().add<Probe>();
    // Centred on the button's lower-left corner at (450, 450), the label covers the press at (455,
    // 455). It has no handler of its own, so the event goes up to the button's probe.
    UiText& label = box("Label", {0, 0}, {100, 100}, &button.transform()).object().add<UiText>();
    label.raycastTarget = true;

    input.touchBegin(1, {90, 100});   // Under and Over: Over comes later
    input.touchBegin(2, {190, 100});  // Over and the popup above it
    input.touchBegin(3, {60, 100});   // Under only
    input.touchBegin(4, {455, 455});  // the label on the button
    step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Over down 1", "OnPopup down 2", "Under down 3",
                                                   "Button down 4"}));
}

// Each step is one frame: b/m/e/c begin, move, end or cancel finger 0 at (x, y).
struct Gesture {
    const char* what;
    std::vector<std::pair<char, Vec2>> steps;
    // Written into the scene, so the button has this state from the moment it loads.
    bool interactable;
    std::vector<std::string> expected;
};

class ButtonGestures : public Pointers, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ButtonGestures, EventsComeInOrder) {
    // Builds one callback entry that passes a word to the UiTestNote on the object with the id
    // "log".
    const auto call = [](const char* word) {
        return std::string(R"({"target": "@log", "component": "UiTestNote", "method": "Add", )") +
               R"("args": [")" + word + R"("]})";
    };
    // Each event list holds one callback with its own word, so the journal shows both which events
    // fired and in which order.
    assets.write("scenes/buttons.json", R"({"objects": [
        {"id": "canvas", "name": "Canvas",
         "components": [{"type": "Canvas", "referenceResolution": [800, 600]}],
         "children": [{"id": "btn", "name": "Button", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "anchoredPosition": [100, 100], "sizeDelta": [100, 100]},
            {"type": "UiImage", "color": "#802020"},
            {"type": "UiButton", "interactable": )" +
                                            std::string(GetParam().interactable ? "true"
                                                                                : "false") +
                                            R"(,
             "onPointerDown": [)" + call("down") +
                                            R"(],
             "onDrag": [)" + call("drag") + R"(],
             "onPointerUp": [)" + call("up") +
                                            R"(],
             "onPointerClick": [)" + call("pointer click") +
                                            R"(],
             "onClick": [)" + call("click") +
                                            R"(]}]}]},
        {"id": "log", "name": "Log", "components": [{"type": "UiTestNote"}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("buttons"));
    // Ending and cancelling take no position: the finger lifts where it last was, so a gesture
    // needs a move step before it can end elsewhere.
    for (const auto& [kind, at] : GetParam().steps) {
        if (kind == 'b') input.touchBegin(0, at);
        if (kind == 'm') input.touchMove(0, at);
        if (kind == 'e') input.touchEnd(0);
        if (kind == 'c') input.touchCancel(0);
        step();
    }
    EXPECT_EQ(journal(), GetParam().expected) << GetParam().what;
}

// The button covers 50 to 150 on both axes, so the first two points are on it and the third is
// well outside.
const Vec2 kIn{100, 100};
const Vec2 kIn2{110, 90};
const Vec2 kOut{300, 300};

// A click needs the press and the lift on the same button, though the finger may leave in between.
// Drags go on reaching the pressed button from outside, and a press that began elsewhere never
// passes to it. A cancelled touch gives the up event without a click. A button that is not
// interactable runs none of its callbacks, not even the one for the press.
INSTANTIATE_TEST_SUITE_P(
    Touches, ButtonGestures,
    ::testing::Values(
        Gesture{"tap", {{'b', kIn}, {'e', kIn}}, true, {"down", "up", "pointer click", "click"}},
        Gesture{"slide off and lift outside",
                {{'b', kIn}, {'m', kOut}, {'e', kOut}},
                true,
                {"down", "drag", "up"}},
        Gesture{"slide off and back",
                {{'b', kIn}, {'m', kOut}, {'m', kIn2}, {'e', kIn2}},
                true,
                {"down", "drag", "drag", "up", "pointer click", "click"}},
        Gesture{"press outside, lift on it", {{'b', kOut}, {'m', kIn}, {'e', kIn}}, true, {}},
        Gesture{"taken away by the system", {{'b', kIn}, {'c', kIn}}, true, {"down", "up"}},
        Gesture{"not interactable", {{'b', kIn}, {'e', kIn}}, false, {}}));

TEST_F(Pointers, TwoFingersHoldTwoControls) {
    image("Left", {100, 100}, {100, 100}).object().add<Probe>();
    image("Right", {700, 100}, {100, 100}).object().add<Probe>();
    input.touchBegin(3, {100, 100});
    input.touchBegin(8, {700, 100});
    step();
    // One finger moves and the other lifts in the same frame; each event must go to the control
    // its own finger pressed.
    input.touchMove(3, {400, 300});
    input.touchEnd(8);
    step();
    // Finger 3 is now far from Left, so its lift gives an up event but no click.
    input.touchEnd(3);
    step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Left down 3", "Right down 8", "Left drag 3",
                                                   "Right up 8", "Right click 8", "Left up 3"}));
    // Lifting the finger must also clear the record of what it pressed.
    EXPECT_EQ(ui.pressedBy(3), nullptr);
}

TEST_F(Pointers, TheMouseIsAPointerUnlessSwitchedOffOrLocked) {
    UiButton& button = image("Button", {100, 100}, {100, 100}).object().add<UiButton>();
    int clicks = 0;
    button.clicked.add([&] { ++clicks; });
    // Checks the hover state against the current settings while the button is down, so the same
    // helper serves all three situations.
    const auto click = [&] {
        input.mouseMoveTo({100, 100});
        input.mouseButton(0, true);
        step();
        EXPECT_EQ(ui.isPointerOverUi(Ui::kMousePointer),
                  ui.mouseIsPointer() && !input.cursorLocked());
        input.mouseButton(0, false);
        step();
    };
    click();
    EXPECT_EQ(clicks, 1);
    input.setCursorLocked(true);
    click();
    EXPECT_EQ(clicks, 1);
    // The lock is lifted first, so that only the pointer switch can stop the last click.
    input.setCursorLocked(false);
    ui.setMouseIsPointer(false);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointers, ADestroyedOrDisabledTargetGetsNothingMore) {
    UiImage& a = image("A", {100, 100}, {100, 100});
    a.object().add<Probe>();
    input.touchBegin(0, {100, 100});
    step();
    // The finger is still down on the object, yet the move that follows must not be reported as a
    // drag.
    a.object().setActive(false);
    input.touchMove(0, {110, 100});
    step();
    // The touch ends only after its target is destroyed, so the lift must not call into the object
    // that was pressed.
    world.destroy(a.object());
    input.touchEnd(0);
    step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"A down 0"}));
}

}  // namespace
}  // namespace samerti::test
