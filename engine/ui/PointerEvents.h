#pragma once
// Pointer events: what the Ui service tells UI objects about fingers and the mouse.
//
//   PointerEvent     where the pointer is, how far it moved, where it went down
//   PointerHandler   the interface a component implements to receive them (C++)
//   PointerEvents    a component whose event lists a scene binds to them
//
// A pointer going down on the screen hits the topmost raycast target under it (see UiGraphic);
// from that graphic's object the Ui service walks up to the first object with an active,
// enabled component that is a PointerHandler, and that object receives every event of this
// press, on each such component, in component order:
//   onPointerDown    the pointer went down on it;
//   onDrag           the pointer moved while down (every frame it moved, wherever it is);
//   onPointerUp      the pointer was lifted or taken away, wherever it is;
//   onPointerClick   right after onPointerUp, when the pointer was lifted (not taken away) over
//                    the same object it went down on.
// Each finger is tracked by its id, so two fingers can hold two controls at once.

#include "engine/math/Vec.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventList.h"

namespace samerti {

template <class T>
class TypeBuilder;

struct PointerEvent {
    int pointerId = 0;   // the touch's finger id, or Ui::kMousePointer
    Vec2 position;       // pixels, origin bottom-left
    Vec2 delta;          // pixels moved since the last frame
    Vec2 pressPosition;  // where it went down
};

class PointerHandler {
public:
    virtual void onPointerDown(const PointerEvent& event) {}
    virtual void onDrag(const PointerEvent& event) {}
    virtual void onPointerUp(const PointerEvent& event) {}
    virtual void onPointerClick(const PointerEvent& event) {}

protected:
    ~PointerHandler() = default;
};

// Binds pointer events to operations in the scene, e.g. an on-screen game button:
//     {"type": "PointerEvents",
//      "onPointerDown": [{"target": "@btnJongkok", "component": "ButtonControll",
//                         "method": "SetDownState"}],
//      "onPointerUp":   [{"target": "@btnJongkok", "component": "ButtonControll",
//                         "method": "SetUpState"}]}
class PointerEvents : public Component, public PointerHandler {
public:
    static void reflect(TypeBuilder<PointerEvents>& t);

    // Scene fields "onPointerDown", "onDrag", "onPointerUp" and "onPointerClick".
    EventList pointerDownEvents;
    EventList dragEvents;
    EventList pointerUpEvents;
    EventList pointerClickEvents;

    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerClick(const PointerEvent& event) override;
};

}  // namespace samerti
