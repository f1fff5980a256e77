/*
 * Passes pointer callbacks on to the event lists a scene fills in, and builds a button on top that
 * lets them through only while it is interactable. The button overrides call the base versions, so
 * the lists inherited from PointerEvents work on a button too.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/UiButton.h"

namespace samerti {

void PointerEvents::reflect(TypeBuilder<PointerEvents>& t) {
    t.field("onPointerDown", &PointerEvents::pointerDownEvents)
        .field("onDrag", &PointerEvents::dragEvents)
        .field("onPointerUp", &PointerEvents::pointerUpEvents)
        .field("onPointerClick", &PointerEvents::pointerClickEvents);
}

void PointerEvents::onPointerDown(const PointerEvent&) { pointerDownEvents.invoke(); }
void PointerEvents::onDrag(const PointerEvent&) { dragEvents.invoke(); }
void PointerEvents::onPointerUp(const PointerEvent&) { pointerUpEvents.invoke(); }
void PointerEvents::onPointerClick(const PointerEvent&) { pointerClickEvents.invoke(); }

void UiButton::reflect(TypeBuilder<UiButton>& t) {
    t.base<PointerEvents>()
        .field("interactable", &UiButton::interactable)
        .field("onClick", &UiButton::onClick)
        .method("SetInteractable", &UiButton::SetInteractable);
}

void UiButton::onPointerDown(const PointerEvent& event) {
    if (!interactable) return;
    ++pressedBy_;
    PointerEvents::onPointerDown(event);
}

void UiButton::onDrag(const PointerEvent& event) {
    if (interactable) PointerEvents::onDrag(event);
}

void UiButton::onPointerUp(const PointerEvent& event) {
    // Lowered even when the button is no longer interactable, so disabling it during a press does
    // not leave the count raised. A press that began while it was disabled was not counted, hence
    // the test for zero.
    if (pressedBy_ > 0) --pressedBy_;
    if (interactable) PointerEvents::onPointerUp(event);
}

void UiButton::onPointerClick(const PointerEvent& event) {
    if (!interactable) return;
    PointerEvents::onPointerClick(event);
    onClick.invoke();
    clicked.raise();
}

}  // namespace samerti
