/*
 * Registers graphic and image fields by name, and cuts a rectangle to its filled part; screen
 * rectangle and sprite coordinates go through the same cut, so both shrink alike.
 */
#include "engine/ui/UiImage.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void UiGraphic::reflect(TypeBuilder<UiGraphic>& t) {
    t.field("color", &UiGraphic::color)
        .field("raycastTarget", &UiGraphic::raycastTarget)
        .method("SetEnabled", &Component::setEnabled);  // shows or hides the element
}

void UiImage::reflect(TypeBuilder<UiImage>& t) {
    t.base<UiGraphic>()
        .field("sprite", &UiImage::sprite)
        .field("fillMethod", &UiImage::fillMethod)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("fillAmount", &UiImage::fillAmount_)
        .method("SetFillAmount", &UiImage::setFillAmount);
}

Rect2 UiImage::filledRect(Rect2 rect) const {
    const float amount = fillAmount();
    if (fillMethod == FillMethod::Horizontal) {
        const float width = rect.size.x * amount;
        // For End the far edge stays put, so min moves by what the width loses: x 100, width 200
        // and amount 0.25 give min 250 and width 50. This needs the old size, so it runs before
        // size.x is overwritten.
        if (fillOrigin == FillOrigin::End) rect.min.x += rect.size.x - width;
        rect.size.x = width;
    } else if (fillMethod == FillMethod::Vertical) {
        const float height = rect.size.y * amount;
        if (fillOrigin == FillOrigin::End) rect.min.y += rect.size.y - height;
        rect.size.y = height;
    }
    return rect;
}

Rect2 UiImage::filledUv() const { return filledRect({{0, 0}, {1, 1}}); }

}  // namespace samerti
