#pragma once
// UiGraphic: what UiImage and UiText share: a colour, and whether the element catches pointers.
//
// A graphic is drawn, and can be hit by the pointer, while it is enabled and its object is
// active in the hierarchy under an active canvas. Only graphics with raycastTarget set catch
// pointers; a pointer that hits one is "over the UI" (Ui::isPointerOverUi) even if nothing on it
// handles pointer events. Overlays that must let the look area through (fades, the blood
// overlay) keep raycastTarget off.
//
// The colour is the Tintable colour that animation clips drive.

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Tintable.h"

namespace samerti {

template <class T>
class TypeBuilder;

class UiGraphic : public Component, public Tintable {
public:
    static void reflect(TypeBuilder<UiGraphic>& t);

    Color color = Color::white();  // multiplies the sprite or the glyphs; alpha 0 is invisible
    bool raycastTarget = true;

    [[nodiscard]] Color tint() const override { return color; }
    void setTint(Color c) override { color = c; }
};

}  // namespace samerti
