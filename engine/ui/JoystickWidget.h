#pragma once
// JoystickWidget: an on-screen joystick, a base rectangle (this object's UiRect, which needs a
// raycast target such as a UiImage) and a handle that follows the finger.
//
// The finger that goes down on the base holds the stick until it is lifted; other fingers
// pressing or dragging on it meanwhile change nothing. The stick value is where the finger is
// relative to the base's centre, in base half-sizes (so the base's edge is 1): limited to one
// axis if `axes` says so, zero inside the dead zone, and normalised to length 1 when it is
// longer. The handle is placed at value × half-size × handleRange from its anchor. On release
// (or when the widget is disabled) the value returns to (0, 0) and the handle to its anchor.
//
// horizontal() and vertical() report the value, each in [-1, 1], with per-axis snapping:
//   off     the stick component itself;
//   on      a component of exactly 0 stays 0; otherwise, limited to one axis, its sign (+1 or
//           -1); on both axes, with a the angle in degrees between the stick and straight up
//           (0 to 180): horizontal is 0 if a < 22.5 or a > 157.5, else the sign of x; vertical
//           is 0 if 67.5 < a < 112.5, else the sign of y. So 45 degrees up-right is (+1, +1),
//           10 degrees from up is (0, +1), straight right is (+1, 0).

#include <array>
#include <optional>
#include <utility>

#include "engine/math/Vec.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiRect.h"

namespace samerti {

enum class JoystickAxes { Both, Horizontal, Vertical };
constexpr auto enumEntries(JoystickAxes) {
    return std::array{std::pair{"both", JoystickAxes::Both},
                      std::pair{"horizontal", JoystickAxes::Horizontal},
                      std::pair{"vertical", JoystickAxes::Vertical}};
}

class JoystickWidget : public Component, public PointerHandler {
public:
    static void reflect(TypeBuilder<JoystickWidget>& t);

    Ref<UiRect> handle;  // empty: the first child's UiRect, taken at creation
    JoystickAxes axes = JoystickAxes::Both;
    bool snapX = false;
    bool snapY = false;
    float deadZone = 0;     // stick length below which the value is 0; 0 to 1
    float handleRange = 1;  // how far the handle travels, in base half-sizes

    [[nodiscard]] float horizontal() const;
    [[nodiscard]] float vertical() const;
    // The stick value before snapping; length at most 1.
    [[nodiscard]] Vec2 stick() const { return stick_; }
    // The finger holding the stick, if any.
    [[nodiscard]] std::optional<int> heldBy() const { return heldBy_; }

    // The snapping rule above for one component of `stick` (exposed for the player's tests).
    [[nodiscard]] static float snap(Vec2 stick, bool horizontalComponent, JoystickAxes axes);

    void onCreate() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    void follow(Vec2 screenPoint);
    void release();

    Vec2 stick_;
    std::optional<int> heldBy_;
};

}  // namespace samerti
