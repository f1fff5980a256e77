#pragma once
// UiRect: the layout of a UI object inside its parent's rectangle, the parent being another UI
// object or the canvas (whose rectangle is the screen).
//
// The anchors are fractions of the parent's rectangle (0 left/bottom, 1 right/top). With both
// anchors at one point the element has a fixed size, sizeDelta; with anchors apart it stretches
// with the parent and sizeDelta is what it has beyond the anchors' span (negative: less). The
// pivot is a fraction of the element's own rectangle; anchoredPosition places the pivot relative
// to the point the pivot names between the anchors. All lengths are in the parent's units
// (canvas units, times the object's Transform scale in x and y as it goes down the tree).
//
//     centred 200 x 80 button:         anchors (0.5, 0.5), pivot (0.5, 0.5), size (200, 80)
//     full-screen overlay:             anchorMin (0, 0), anchorMax (1, 1), sizeDelta (0, 0)
//     bar along the bottom, 60 high:   anchorMin (0, 0), anchorMax (1, 0), pivot (0.5, 0),
//                                      sizeDelta (0, 60)
//
// A UI object without a UiRect fills its parent's rectangle (a grouping node). UI rectangles are
// axis-aligned: the Transform's rotation plays no part in the UI. Where the rectangle lies on the
// screen is asked of the Ui service (Ui::layoutOf, Ui::screenRect), which knows the screen size.

#include "engine/math/Vec.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class UiRect : public Component {
public:
    static void reflect(TypeBuilder<UiRect>& t);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     // parent units
    Vec2 sizeDelta{100, 100};  // units

    // Stretches over the whole parent (anchors 0 and 1, no size beyond them, centred).
    void fillParent();
};

}  // namespace samerti
