#pragma once
// Canvas: the root of a screen of UI. The UI objects of a canvas are scene objects parented
// under the canvas object; each carries a UiRect (see UiRect.h) laid out inside its parent's
// rectangle, the canvas object's own rectangle being the whole screen.
//
// Sizes in the UI are canvas units; the canvas scale turns them into pixels:
//   ConstantPixelSize    scaleFactor pixels per unit, whatever the screen size;
//   ScaleWithScreenSize  the layout is designed for referenceResolution and grows or shrinks
//                        with the screen: with w = screen width / reference width and
//                        h = screen height / reference height, the scale is
//                        2^lerp(log2 w, log2 h, matchWidthOrHeight), so 0 follows the width, 1 the
//                        height, and values between blend them evenly on a logarithmic scale
//                        (a screen twice as wide and half as high as the reference gives 1 at 0.5).
//
// Draw order: canvases by sortingOrder (lower first, so a higher one covers it), equal orders in
// the order the canvases first became active; inside a canvas, the hierarchy order (a parent
// before its children, siblings in child order), so what comes later covers what came before
// and is hit first by the pointer. A Canvas inside another canvas's hierarchy is part of the
// outer one: its own settings are not used.

#include <array>
#include <utility>

#include "engine/math/Vec.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
constexpr auto enumEntries(CanvasScaleMode) {
    return std::array{std::pair{"constantPixelSize", CanvasScaleMode::ConstantPixelSize},
                      std::pair{"scaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}};
}

class Canvas : public Component {
public:
    static void reflect(TypeBuilder<Canvas>& t);

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};  // units; both > 0 (ScaleWithScreenSize)
    float matchWidthOrHeight = 0.5f;       // 0 width .. 1 height (ScaleWithScreenSize)
    float scaleFactor = 1;                 // pixels per unit, > 0 (ConstantPixelSize)
    int sortingOrder = 0;

    // Pixels per canvas unit on a screen of `screenSize` pixels; 0 for an empty screen.
    [[nodiscard]] float scaleFor(Vec2 screenSize) const;
    // Sequence number among canvases, in the order they first became active (0 before that);
    // ties of sortingOrder follow it.
    [[nodiscard]] unsigned sequence() const { return sequence_; }

    void onCreate() override;

private:
    friend class Ui;  // numbers the canvases as it first sees them
    unsigned sequence_ = 0;
};

}  // namespace samerti
