/*
 * Turns the canvases' object trees into screen rectangles, and uses them for both drawing and
 * pointer hits. A single back-to-front walk serves raycast, which keeps the last match, and
 * advance, which records the draw list, so hit order and draw order agree. beginFrame feeds
 * touches and the mouse into press, drag and lift, which share one record per pointer that is
 * down. That record ties later events to the object that took the press, wherever the pointer
 * moves.
 */
#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAssets.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace samerti {

namespace {

// The root layout, with its pivot at the screen's centre. A 1920 by 1080 screen at scale 2 gives
// 960 by 540 units, starting at (-480, -270). A scale of 0 gives zero units instead of a division
// by zero.
UiLayout canvasLayout(const Canvas& canvas, Vec2 screen) {
    const float s = canvas.scaleFor(screen);
    const Vec2 units = s > 0 ? screen / s : Vec2{};
    return {{{0, 0}, screen}, screen * 0.5f, {s, s}, {units * -0.5f, units}};
}

struct Placement {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};
// What an object without a UiRect gets: its parent's whole rectangle.
constexpr Placement kFillParent{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

Placement placementOf(const UiRect* r) {
    return r ? Placement{r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta}
             : kFillParent;
}

// A child's layout inside its parent's.
UiLayout childLayout(const UiLayout& parent, const Placement& r, Vec2 objectScale) {
    // Worked example: a parent at (0, 0), 800 by 600 pixels and 2 pixels per unit, holds a child
    // with both anchors and its pivot at 0.5, position (10, 20), size 100 by 50 and scale 1. The
    // anchors meet at (400, 300), the pivot lands on (420, 340), and the 200 by 100 pixel
    // rectangle starts at (320, 290).
    const Vec2 anchorMin = parent.screen.min + scale(r.anchorMin, parent.screen.size);
    const Vec2 anchorMax = parent.screen.min + scale(r.anchorMax, parent.screen.size);
    const Vec2 reference = anchorMin + scale(anchorMax - anchorMin, r.pivot);
    const Vec2 pivot = reference + scale(r.anchoredPosition, parent.unitsToPixels);
    // The size stays in local units, without the object's own scale. That scale enters only
    // through units, so scaling grows the rectangle about its pivot and carries on to the
    // children.
    const Vec2 size = scale(r.anchorMax - r.anchorMin, parent.local.size) + r.sizeDelta;
    const Vec2 units = scale(parent.unitsToPixels, objectScale);
    const Vec2 pixels = scale(size, units);
    return {{pivot - scale(pixels, r.pivot), pixels}, pivot, units, {-scale(size, r.pivot), size}};
}

UiLayout childLayout(const UiLayout& parent, const SceneObject& child) {
    const Vec3 s = child.transform().localScale();
    return childLayout(parent, placementOf(child.tryGet<UiRect>()), {s.x, s.y});
}

}  // namespace

Ui::Ui(World& world) : world_(world) {
    setUiLoaders(world.assets());
    world.meet<Canvas>(*this);
}

Ui::~Ui() { world_.unmeet<Canvas>(*this); }

Input* Ui::input() const { return world_.tryService<Input>(); }

Vec2 Ui::screenSize() const {
    const Input* in = input();
    return in ? Vec2{float(in->screenWidth()), float(in->screenHeight())} : Vec2{};
}

// ---- layout -------------------------------------------------------------------------------------

std::optional<UiLayout> Ui::layoutOf(const SceneObject& object) const {
    // The outermost canvas above the object is the one it belongs to.
    const Canvas* canvas = nullptr;
    std::vector<const SceneObject*> chain;  // the object and its ancestors, upward
    size_t below = 0;                       // how many of them lie under the canvas
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const SceneObject& o = t->object();
        if (const Canvas* c = o.tryGet<Canvas>()) {
            canvas = c;
            // Overwritten at each canvas on the way up, so the outermost wins. For image, panel,
            // canvas it is 2, and the loop below lays out the panel, then the image; for the
            // canvas itself it is 0 and the root layout is returned.
            below = chain.size();
        }
        chain.push_back(&o);
    }
    if (!canvas) return std::nullopt;
    UiLayout layout = canvasLayout(*canvas, screenSize());
    for (size_t i = below; i-- > 0;) layout = childLayout(layout, *chain[i]);
    return layout;
}

std::optional<UiLayout> Ui::layoutOf(const UiRect& rect) const { return layoutOf(rect.object()); }

Rect2 Ui::screenRect(const UiRect& rect) const {
    const auto layout = layoutOf(rect);
    return layout ? layout->screen : Rect2{};
}

std::optional<Vec2> Ui::screenToLocal(const UiRect& rect, Vec2 screenPoint) const {
    const auto layout = layoutOf(rect);
    if (!layout || layout->unitsToPixels.x == 0 || layout->unitsToPixels.y == 0)
        return std::nullopt;
    const Vec2 d = screenPoint - layout->pivot;
    return Vec2{d.x / layout->unitsToPixels.x, d.y / layout->unitsToPixels.y};
}

// ---- walking the canvases -----------------------------------------------------------------------

template <class Visit>
void Ui::walk(Visit&& visit) const {
    // The scratch list is shared by all walks and iterated while visit runs, so a visitor must not
    // start another walk.
    ordered_.clear();
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        const Transform* parent = c->transform().parent();
        // A nested canvas is reached through its outer one, so its own sortingOrder plays no part
        // here.
        if (parent && parent->object().tryGetInParent<Canvas>()) continue;  // part of an outer one
        ordered_.push_back(c);
    }
    // Equal sorting orders fall back to the joining number, which keeps the result deterministic
    // although std::sort is not stable.
    std::sort(ordered_.begin(), ordered_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->sequence() < b->sequence();
    });
    const Vec2 screen = screenSize();
    for (const Canvas* c : ordered_) walkNode(c->object(), canvasLayout(*c, screen), visit);
}

template <class Visit>
void Ui::walkNode(const SceneObject& node, const UiLayout& layout, Visit& visit) const {
    // An object's own graphics come before its children's, so children lie on top, and later
    // siblings on top of earlier ones.
    for (const auto& component : node.components())
        if (auto* g = dynamic_cast<UiGraphic*>(component.get()); g && g->isActiveAndEnabled())
            visit(*g, layout);
    for (const Transform* child : node.transform().children()) {
        const SceneObject& o = child->object();
        if (!o.activeInHierarchy()) continue;
        walkNode(o, childLayout(layout, o), visit);
    }
}

void Ui::join(Canvas& canvas) {
    // Zero means not yet numbered. A canvas that leaves and joins again keeps its number, and so
    // its place among canvases of equal sorting order.
    if (canvas.sequence_ == 0) canvas.sequence_ = ++canvasSequence_;
    for (const Ref<Canvas>& c : canvases_)
        if (c == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void Ui::leave(Canvas& canvas) {
    // Also sweeps out references that have become empty.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c == &canvas; });
}

// ---- pointers -----------------------------------------------------------------------------------

UiGraphic* Ui::raycast(Vec2 point) const {
    UiGraphic* top = nullptr;
    walk([&](UiGraphic& g, const UiLayout& layout) {
        if (g.raycastTarget && layout.screen.contains(point)) top = &g;
    });
    return top;
}

bool Ui::isPointerOverUi(int pointerId) const {
    const Input* in = input();
    if (!in) return false;
    if (pointerId == kMousePointer)
        return mouseIsPointer_ && !in->cursorLocked() && raycast(in->mousePosition()) != nullptr;
    for (const Touch& t : in->touches())
        if (t.fingerId == pointerId) return raycast(t.position) != nullptr;
    return false;
}

SceneObject* Ui::pressedBy(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return p.pressed.get();
    return nullptr;
}

// Climbs from the hit graphic to the nearest object with an active, enabled handler, so pressing a
// label inside a button reaches the button.
SceneObject* Ui::handlerObject(UiGraphic* hit) const {
    for (Transform* t = &hit->transform(); t; t = t->parent())
        for (const auto& c : t->object().components())
            if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get()))
                return &t->object();
    return nullptr;
}

namespace {

// Calls `deliver` on every active, enabled handler of `object`; handlers may add, remove or
// destroy components meanwhile.
template <class Deliver>
void dispatch(SceneObject* object, Deliver deliver) {
    if (!object) return;
    // Collected first because a handler may change the component list, then checked again one by
    // one, so a component that an earlier handler destroyed or disabled is skipped.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : object->components())
        if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled())
            deliver(*dynamic_cast<PointerHandler*>(c));
}

}  // namespace

Ui::Pointer* Ui::findPointer(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void Ui::press(int id, Vec2 position) {
    // Ends an unfinished press of the same id without a click, which keeps at most one record per
    // id.
    if (findPointer(id)) lift(id, position, {}, false);
    UiGraphic* hit = raycast(position);
    SceneObject* target = hit ? handlerObject(hit) : nullptr;
    // Recorded before the down event, so pressedBy already answers inside the handlers. A press
    // that hits no handler is recorded too, with an empty target.
    pointers_.push_back({id, Ref<SceneObject>(target), position});
    const PointerEvent event{id, position, {}, position};
    dispatch(target, [&](PointerHandler& h) { h.onPointerDown(event); });
}

void Ui::drag(int id, Vec2 position, Vec2 delta) {
    const Pointer* p = findPointer(id);
    if (!p || !p->pressed) return;
    const PointerEvent event{id, position, delta, p->pressPosition};
    dispatch(p->pressed.get(), [&](PointerHandler& h) { h.onDrag(event); });
}

void Ui::lift(int id, Vec2 position, Vec2 delta, bool click) {
    const Pointer* found = findPointer(id);
    if (!found) return;
    // Copied because the record is erased before the events go out; inside onPointerUp, pressedBy
    // no longer reports this press.
    const Pointer p = *found;
    std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
    SceneObject* target = p.pressed.get();
    if (!target) return;
    const PointerEvent event{id, position, delta, p.pressPosition};
    dispatch(target, [&](PointerHandler& h) { h.onPointerUp(event); });
    // The up handlers may have destroyed the target or moved the UI, so both are looked at afresh.
    // Releasing away from the pressed object gives an up event but no click.
    if (!click || !p.pressed) return;
    UiGraphic* hit = raycast(position);
    if (hit && handlerObject(hit) == p.pressed.get())
        dispatch(p.pressed.get(), [&](PointerHandler& h) { h.onPointerClick(event); });
}

// ---- frame loop ---------------------------------------------------------------------------------

void Ui::beginFrame(float) {
    const Input* in = input();
    if (!in) return;
    if (VirtualInput* buttons = world_.tryService<VirtualInput>())
        keyBindings_.apply(*in, *buttons);

    for (const Touch& t : in->touches()) {
        switch (t.phase) {
        case TouchPhase::Began: press(t.fingerId, t.position); break;
        case TouchPhase::Moved: drag(t.fingerId, t.position, t.deltaPosition); break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended: lift(t.fingerId, t.position, t.deltaPosition, true); break;
        case TouchPhase::Canceled: lift(t.fingerId, t.position, t.deltaPosition, false); break;
        }
    }

    const Vec2 mouse = in->mousePosition();
    // Switching the mouse pointer off or locking the cursor during a press ends it with an up
    // event and no click. Without a press, lift does nothing.
    if (!mouseIsPointer_ || in->cursorLocked()) {
        lift(kMousePointer, mouse, {}, false);
        return;
    }
    // Down and up are tested separately, so a click that starts and ends within one frame still
    // gives both events.
    if (in->getMouseButtonDown(0)) press(kMousePointer, mouse);
    else if (in->getMouseButton(0) && in->mouseDelta() != Vec2{})
        drag(kMousePointer, mouse, in->mouseDelta());
    if (in->getMouseButtonUp(0)) lift(kMousePointer, mouse, in->mouseDelta(), true);
}

void Ui::advance(float) {
    drawList_.clear();
    walk([&](UiGraphic& g, const UiLayout& layout) {
        UiDrawItem item{&g, dynamic_cast<const UiImage*>(&g), dynamic_cast<const UiText*>(&g),
                        layout};
        // Graphics that are neither image nor text are left out of drawing, though raycast can
        // still hit them.
        if (item.image || item.text) drawList_.push_back(item);
    });
}

void Ui::sceneUnloading() {
    // Presses are dropped without up events, and the draw list is emptied because its items hold
    // raw pointers to graphics.
    pointers_.clear();
    drawList_.clear();
}

}  // namespace samerti
