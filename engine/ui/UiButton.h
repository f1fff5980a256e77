#pragma once
// UiButton: an on-screen button. It is a PointerEvents (its onPointerDown, onDrag, onPointerUp
// and onPointerClick lists) with a click list of its own, onClick, raised on a click after
// onPointerClick. A button that is not interactable raises nothing at all, and still takes the
// pointer (what lies under it gets nothing either).
//
// The button needs a raycast target to be hit: usually a UiImage on the same object; a child's
// graphic (a label with raycastTarget set) reaches it too.

#include "engine/scene/EventList.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/PointerEvents.h"

namespace samerti {

class UiButton : public PointerEvents {
public:
    static void reflect(TypeBuilder<UiButton>& t);

    bool interactable = true;
    EventList onClick;
    Listeners<> clicked;  // C++ listeners of onClick

    // Down and not yet released by some pointer (for a pressed look).
    [[nodiscard]] bool pressed() const { return pressedBy_ > 0; }

    // Operation "SetInteractable" for event lists.
    void SetInteractable(bool value) { interactable = value; }

    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerClick(const PointerEvent& event) override;
    void onDisable() override { pressedBy_ = 0; }

private:
    int pressedBy_ = 0;  // pointers down on it
};

}  // namespace samerti
