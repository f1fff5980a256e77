/*
 * Registers the layout fields by name and offers a preset that stretches an element over its
 * parent.
 */
#include "engine/ui/UiRect.h"

#include "engine/scene/Reflect.h"

namespace samerti {

void UiRect::reflect(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

// Overwrites every layout field, so an earlier offset or size is lost.
void UiRect::fillParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {};
}

}  // namespace samerti
