// Canvas scaling, anchors and pivots, and screen points in rectangle-local units.

#include <optional>

#include "UiFixture.h"

namespace samerti::test {
namespace {

struct ScaleCase {
    const char* what;
    CanvasScaleMode mode;
    // Weight between the two screen ratios: 0 follows the width alone, 1 the height alone.
    float match;
    Vec2 screen;
    float expected;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FollowsTheScreen) {
    const ScaleCase& c = GetParam();
    Canvas canvas;
    canvas.scaleMode = c.mode;
    canvas.referenceResolution = {1920, 1080};
    canvas.matchWidthOrHeight = c.match;
    // Set in every case but only the constant pixel size uses it: that case expects 2, while the
    // reference-size case still expects 1.
    canvas.scaleFactor = 2;
    EXPECT_NEAR(canvas.scaleFor(c.screen), c.expected, 1e-5f) << c.what;
}

// The blended cases tell a geometric mean from a plain average. A 3840 x 540 screen has the ratios
// 2 and 0.5, whose geometric mean is 1, while their average would be 1.25. In portrait 1080 / 1920
// = 0.5625 and 1920 / 1080 = 1.7778 also multiply to 1. A screen of size zero must give the scale
// 0.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScale,
    ::testing::Values(
        ScaleCase{"reference size", CanvasScaleMode::ScaleWithScreenSize, 0.5f, {1920, 1080}, 1},
        ScaleCase{"half size by width", CanvasScaleMode::ScaleWithScreenSize, 0, {960, 540}, 0.5f},
        ScaleCase{"double by width", CanvasScaleMode::ScaleWithScreenSize, 0, {3840, 2160}, 2},
        ScaleCase{"by height", CanvasScaleMode::ScaleWithScreenSize, 1, {1920, 540}, 0.5f},
        ScaleCase{
            "wide and low, blended", CanvasScaleMode::ScaleWithScreenSize, 0.5f, {3840, 540}, 1},
        ScaleCase{"portrait, blended", CanvasScaleMode::ScaleWithScreenSize, 0.5f, {1080, 1920}, 1},
        ScaleCase{
            "portrait, by width", CanvasScaleMode::ScaleWithScreenSize, 0, {1080, 1920}, 0.5625f},
        ScaleCase{"constant pixel size", CanvasScaleMode::ConstantPixelSize, 0.5f, {1080, 1920}, 2},
        ScaleCase{"no screen yet", CanvasScaleMode::ScaleWithScreenSize, 0.5f, {0, 0}, 0}));

// Anchors, pivot, position and size are in canvas terms, while the expected rectangle is in screen
// pixels, given by its lower-left corner and its size. The y axis points up.
struct PlaceCase {
    const char* what;
    Vec2 screen;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect2 expected;  // pixels
};

class Placement : public UiFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, AnchorsAndPivot) {
    const PlaceCase& c = GetParam();
    // The screen is set before the rectangle is asked for, because the canvas scale follows from
    // it.
    input.setScreenSize(int(c.screen.x), int(c.screen.y));
    UiRect& r = world.create("Element", &canvasObject.transform()).add<UiRect>();
    // Anchors are fractions of the parent. When both are equal they mark a point; when they differ
    // the rectangle stretches with the parent between them.
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    // The pivot is a fraction of the element's own size, and this point is what lands at the
    // anchor plus anchoredPosition.
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    // The size is added to the span between the anchors. With equal anchors it is the whole size;
    // stretched over 800 units, -20 leaves 780, a margin of 10 on either side.
    r.sizeDelta = c.size;
    // No frame is stepped here, so the answer has to come from the values just set.
    const Rect2 got = ui.screenRect(r);
    EXPECT_NEAR(got.min.x, c.expected.min.x, 1e-3f) << c.what;
    EXPECT_NEAR(got.min.y, c.expected.min.y, 1e-3f) << c.what;
    EXPECT_NEAR(got.size.x, c.expected.size.x, 1e-3f) << c.what;
    EXPECT_NEAR(got.size.y, c.expected.size.y, 1e-3f) << c.what;
}

// The top-right case puts its pivot at (800 - 10, 600 - 10) = (790, 590), and taking off the full
// 100 x 50 gives the corner (690, 540). The wider screen blends the ratios 1000 / 800 = 1.25 and 1
// into a scale of 1.118034, the square root of 1.25. So 100 units become 111.8034 pixels, and half
// of that left of the middle at 500 gives 444.0983.
INSTANTIATE_TEST_SUITE_P(Rects, Placement,
                         ::testing::Values(PlaceCase{"centred button",
                                                     {800, 600},
                                                     {.5f, .5f},
                                                     {.5f, .5f},
                                                     {.5f, .5f},
                                                     {0, 0},
                                                     {200, 80},
                                                     {{300, 260}, {200, 80}}},
                                           PlaceCase{"centred button, screen twice the reference",
                                                     {1600, 1200},
                                                     {.5f, .5f},
                                                     {.5f, .5f},
                                                     {.5f, .5f},
                                                     {0, 0},
                                                     {200, 80},
                                                     {{600, 520}, {400, 160}}},
                                           PlaceCase{"stretched with a margin",
                                                     {800, 600},
                                                     {0, 0},
                                                     {1, 1},
                                                     {.5f, .5f},
                                                     {0, 0},
                                                     {-20, -20},
                                                     {{10, 10}, {780, 580}}},
                                           PlaceCase{"bar along the bottom",
                                                     {800, 600},
                                                     {0, 0},
                                                     {1, 0},
                                                     {.5f, 0},
                                                     {0, 10},
                                                     {0, 60},
                                                     {{0, 10}, {800, 60}}},
                                           PlaceCase{"top-right corner",
                                                     {800, 600},
                                                     {1, 1},
                                                     {1, 1},
                                                     {1, 1},
                                                     {-10, -10},
                                                     {100, 50},
                                                     {{690, 540}, {100, 50}}},
                                           PlaceCase{"pivot at its lower-left",
                                                     {800, 600},
                                                     {.5f, .5f},
                                                     {.5f, .5f},
                                                     {0, 0},
                                                     {10, 20},
                                                     {100, 100},
                                                     {{410, 320}, {100, 100}}},
                                           PlaceCase{
                                               "wider screen keeps the centre",
                                               {1000, 600},
                                               {.5f, .5f},
                                               {.5f, .5f},
                                               {.5f, .5f},
                                               {0, 0},
                                               {100, 100},
                                               {{444.0983f, 244.0983f}, {111.8034f, 111.8034f}}}));

TEST_F(UiFixture, ChildrenLayOutInsideAScaledParent) {
    SceneObject& panel = world.create("Panel", &canvasObject.transform());
    UiRect& p = panel.add<UiRect>();
    p.fillParent();
    p.sizeDelta = {-400, -300};  // 400 x 300 units, twice as large on screen
    // Scaling works about the pivot in the panel's middle, so 400 x 300 units around (400, 300)
    // grow to cover the whole 800 x 600 screen.
    panel.transform().setLocalScale({2, 2, 1});
    UiRect& child = world.create("Child", &panel.transform()).add<UiRect>();
    // The child hangs by its top-left corner from the panel's top-left corner.
    child.anchorMin = child.anchorMax = child.pivot = {0, 1};
    child.anchoredPosition = {10, -10};
    child.sizeDelta = {50, 50};

    EXPECT_EQ(ui.screenRect(p), (Rect2{{0, 0}, {800, 600}}));
    // Offsets and sizes double with the panel: 10 units become 20 pixels, so the top is at 600 -
    // 20 = 580, and 50 units of height become 100, which puts the lower edge at 480.
    EXPECT_EQ(ui.screenRect(child), (Rect2{{20, 480}, {100, 100}}));
    // A grouping object without a UiRect fills its parent.
    SceneObject& group = world.create("Group", &panel.transform());
    // This element reaches the panel only through the group, so it shows that both the size and
    // the scale of the panel pass through an object without a rectangle.
    UiRect& inGroup = world.create("InGroup", &group.transform()).add<UiRect>();
    inGroup.fillParent();
    EXPECT_EQ(ui.screenRect(inGroup), (Rect2{{0, 0}, {800, 600}}));
}

// The point is in screen pixels, the expected result in canvas units counted from the element's
// pivot.
struct LocalCase {
    const char* what;
    Vec2 screen;
    Vec2 pivot;
    Vec2 point;
    Vec2 expected;
};

class ScreenToLocal : public UiFixture, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(ScreenToLocal, MeasuresFromThePivotInUnits) {
    const LocalCase& c = GetParam();
    input.setScreenSize(int(c.screen.x), int(c.screen.y));
    UiRect& r = world.create("Stick", &canvasObject.transform()).add<UiRect>();
    r.pivot = c.pivot;
    r.sizeDelta = {200, 80};
    // The pixel distance from the pivot is divided by the canvas scale. On the 1600 x 1200 screen
    // the pivot is at (800, 600) and the scale is 2, so (1000, 680) gives (200 / 2, 80 / 2) =
    // (100, 40).
    const std::optional<Vec2> local = ui.screenToLocal(r, c.point);
    // Stops the case here when there is no value, since the lines below dereference it.
    ASSERT_TRUE(local) << c.what;
    EXPECT_NEAR(local->x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(local->y, c.expected.y, 1e-3f) << c.what;
}

// A point outside the rectangle still gives a result, neither clipped nor refused, which lets a
// drag be followed beyond its control. In the corner case the pivot itself sits at the screen's
// middle and the rectangle extends up and right from it, so that same point measures zero.
INSTANTIATE_TEST_SUITE_P(
    Points, ScreenToLocal,
    ::testing::Values(LocalCase{"at the pivot", {800, 600}, {.5f, .5f}, {400, 300}, {0, 0}},
                      LocalCase{"up and right", {800, 600}, {.5f, .5f}, {500, 340}, {100, 40}},
                      LocalCase{"scaled screen", {1600, 1200}, {.5f, .5f}, {1000, 680}, {100, 40}},
                      LocalCase{
                          "outside the rectangle", {800, 600}, {.5f, .5f}, {0, 0}, {-400, -300}},
                      LocalCase{"pivot at a corner", {800, 600}, {0, 0}, {400, 300}, {0, 0}}));

TEST_F(UiFixture, ScreenToLocalFailsWithoutACanvasOrAScreen) {
    // Without a parent canvas there is no scale or screen area to measure in, so the conversion
    // has no value and the rectangle is empty.
    UiRect& loose = world.create("Loose").add<UiRect>();
    EXPECT_FALSE(ui.screenToLocal(loose, {1, 1}));
    EXPECT_EQ(ui.screenRect(loose), Rect2{});
    UiRect& inCanvas = box("Box", {100, 100}, {10, 10});
    // A screen of size zero makes the canvas scale 0, and pixels cannot be turned back into units
    // with it.
    input.setScreenSize(0, 0);
    EXPECT_FALSE(ui.screenToLocal(inCanvas, {1, 1}));
}

TEST_F(UiFixture, DrawListFollowsCanvasOrderAndHierarchy) {
    // Made before the other elements on purpose: its higher sorting order must still place its
    // image last, and so on top.
    Canvas& front = world.create("Front").add<Canvas>();
    front.sortingOrder = 5;
    UiImage& onFront = image("OnFront", {10, 10}, {10, 10}, &front.transform());
    UiImage& back = image("Back", {10, 10}, {10, 10});
    UiImage& backChild = image("BackChild", {5, 5}, {10, 10}, &back.transform());
    UiImage& later = image("Later", {10, 10}, {10, 10});
    UiImage& hidden = image("Hidden", {10, 10}, {10, 10});
    // A disabled image and, below, an image on an inactive object are the two ways to drop out of
    // the list.
    hidden.setEnabled(false);
    image("InInactive", {10, 10}, {10, 10}, &later.transform()).object().setActive(false);
    step();
    std::vector<const UiGraphic*> order;
    for (const UiDrawItem& item : ui.drawList()) order.push_back(item.graphic);
    // Within one canvas a parent comes before its children, and a child before the parent's next
    // sibling.
    EXPECT_EQ(order, (std::vector<const UiGraphic*>{&back, &backChild, &later, &onFront}));
    // Back is centred on (10, 10) and so starts at (5, 5). The child's centre is counted from that
    // corner, lands on (10, 10) too, and gives the same rectangle.
    EXPECT_EQ(ui.drawList()[1].layout.screen, (Rect2{{5, 5}, {10, 10}}));  // inside Back
}

}  // namespace
}  // namespace samerti::test
