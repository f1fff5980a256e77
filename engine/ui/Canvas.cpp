/*
 * Works out how many pixels a canvas unit covers, from a fixed factor or from the screen's size
 * against a reference, and warns at creation about a reference the calculation cannot use.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"

namespace samerti {

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFor(Vec2 screen) const {
    // This check and the one on the reference keep log2 from being given a zero or negative ratio.
    if (screen.x <= 0 || screen.y <= 0) return 0;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // With match 0.5, a 3840 x 1080 screen against 1920 x 1080 gives logarithms 1 and 0, blended
    // to 0.5: a scale of about 1.41.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lerp(byWidth, byHeight, matchWidthOrHeight));
}

void Canvas::onCreate() {
    if (scaleMode == CanvasScaleMode::ScaleWithScreenSize &&
        (referenceResolution.x <= 0 || referenceResolution.y <= 0))
        Log::warning("canvas " + object().name() +
                     ": referenceResolution must be positive; using a scale of 1");
}

}  // namespace samerti
