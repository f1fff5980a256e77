#pragma once
// Ui: the UI service. It lays out the canvases, sends pointer events to UI objects, answers
// where pointers are, applies the key bindings, and keeps the list the renderer draws.
//
//   layout     layoutOf, screenRect, screenToLocal, screenSize
//   pointers   kMousePointer, isPointerOverUi, raycast, setMouseIsPointer
//   keys       keyBindings
//   drawing    UiDrawItem, drawList
//
// The host adds it after Input and VirtualInput (world.addService<Ui>()), switches the mouse
// pointer off when its window turns the held left button into finger 0 (the touch scheme), and
// loads the key bindings from its settings (keyBindings().load). The service reads the world's
// Input and VirtualInput when they are there: screen size, touches, keys and mouse come from
// Input; without it there are no pointers and the screen is 0 by 0.
//
// Each frame, in step 1 (after input's beginFrame): the key bindings press and release their
// virtual buttons, then every touch of the frame, in touch order, and then the mouse, is turned
// into pointer events (see PointerEvents.h): Began -> down, Moved -> drag, Ended -> up and click,
// Canceled -> up. The mouse is a pointer (kMousePointer, left button) only while
// setMouseIsPointer is on (the default; a host that turns the held left button into finger 0
// switches it off) and the cursor is not locked. Presses on virtual buttons made by these
// events report "went down" during the next frame, as the virtual input manager says.
// Pointer events run whatever the time scale, so a paused game's panels work.
//
// Layout and hit tests use the UI as it is at the moment of the call. Everything is
// deterministic: the same input gives the same events in the same order.

#include <optional>
#include <vector>

#include "engine/core/Service.h"
#include "engine/math/Vec.h"
#include "engine/scene/Meets.h"
#include "engine/scene/Ref.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect2.h"

namespace samerti {

class Canvas;
class Input;
class SceneObject;
class UiGraphic;
class UiImage;
class UiRect;
class UiText;
class World;

// Where a UI object lies, for the screen size at the time it was asked.
struct UiLayout {
    Rect2 screen;        // pixels, origin bottom-left
    Vec2 pivot;          // the pivot's screen position, pixels
    Vec2 unitsToPixels;  // pixels per local unit along x and y (canvas scale times scales)
    Rect2 local;         // the rectangle in its own units, relative to the pivot
};

// One graphic to draw, in draw order.
struct UiDrawItem {
    const UiGraphic* graphic = nullptr;
    const UiImage* image = nullptr;  // exactly one of image and text is set
    const UiText* text = nullptr;
    UiLayout layout;
};

class Ui : public Service, public Meets<Canvas> {
public:
    // The pointer id of the mouse in pointer events and isPointerOverUi.
    static constexpr int kMousePointer = -1;

    explicit Ui(World& world);
    ~Ui() override;
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    // ---- layout -----------------------------------------------------------------------------

    [[nodiscard]] Vec2 screenSize() const;  // pixels
    // Where `rect`'s object lies; nullopt when it is not under a canvas.
    [[nodiscard]] std::optional<UiLayout> layoutOf(const UiRect& rect) const;
    [[nodiscard]] std::optional<UiLayout> layoutOf(const SceneObject& object) const;
    // The screen rectangle in pixels; empty (all zero) when not under a canvas.
    [[nodiscard]] Rect2 screenRect(const UiRect& rect) const;
    // A screen point in `rect`'s own units, relative to its pivot (x right, y up). nullopt when
    // the rectangle is not under a canvas or has no size on this screen (conversion fails).
    [[nodiscard]] std::optional<Vec2> screenToLocal(const UiRect& rect, Vec2 screenPoint) const;

    // ---- pointers ---------------------------------------------------------------------------

    // Whether the pointer with this id (a touch's finger id listed this frame, or
    // kMousePointer) is over a raycast target. False for a finger that is not listed.
    [[nodiscard]] bool isPointerOverUi(int pointerId) const;
    // The topmost raycast target containing the screen point, or nullptr.
    [[nodiscard]] UiGraphic* raycast(Vec2 screenPoint) const;
    void setMouseIsPointer(bool on) { mouseIsPointer_ = on; }
    [[nodiscard]] bool mouseIsPointer() const { return mouseIsPointer_; }
    // The object that received the down event of this pointer and gets its later events;
    // nullptr when the pointer is not down on a UI object.
    [[nodiscard]] SceneObject* pressedBy(int pointerId) const;

    // ---- keys -------------------------------------------------------------------------------

    [[nodiscard]] KeyBindings& keyBindings() { return keyBindings_; }

    // ---- drawing ----------------------------------------------------------------------------

    // Every graphic to draw this frame, back to front; rebuilt in frame step 5 (advance) and
    // valid until the next advance or until a drawn object goes.
    [[nodiscard]] const std::vector<UiDrawItem>& drawList() const { return drawList_; }

    // ---- frame loop (Service) ----------------------------------------------------------------

    void beginFrame(float unscaledSeconds) override;
    void advance(float seconds) override;
    void sceneUnloading() override;

private:
    // The canvases that are active and enabled (Meets.h).
    void join(Canvas& canvas) override;
    void leave(Canvas& canvas) override;

    struct Pointer {
        int id;
        Ref<SceneObject> pressed;  // the handler object; empty when it went down on nothing
        Vec2 pressPosition;
    };
    [[nodiscard]] Input* input() const;
    // Calls visit(UiGraphic&, const UiLayout&) for every drawn graphic, back to front.
    template <class Visit>
    void walk(Visit&& visit) const;
    template <class Visit>
    void walkNode(const SceneObject& node, const UiLayout& layout, Visit& visit) const;
    [[nodiscard]] SceneObject* handlerObject(UiGraphic* hit) const;
    void press(int id, Vec2 position);
    void drag(int id, Vec2 position, Vec2 delta);
    void lift(int id, Vec2 position, Vec2 delta, bool click);
    Pointer* findPointer(int id);

    World& world_;
    KeyBindings keyBindings_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Pointer> pointers_;
    std::vector<UiDrawItem> drawList_;
    mutable std::vector<Canvas*> ordered_;  // scratch of walk
    unsigned canvasSequence_ = 0;
    bool mouseIsPointer_ = true;
};

}  // namespace samerti
