#pragma once
// Light: a point, spot or directional light. The renderer lights every mesh with at most
// Renderer::kMaxLights lights at once: directional ones first, then the nearest to the camera.
// A flashlight is a spot light on the player's camera object, pointing along its forward axis.
//
//     {"type": "Light", "kind": "spot", "color": "#fff2d8", "intensity": 1.5, "range": 18,
//      "spotAngle": 40}
//
// Point and spot lights fade smoothly to nothing at `range`; a spot light also fades over the
// outer fifth of its cone.

#include <array>
#include <utility>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

enum class LightKind { Point, Spot, Directional };

constexpr auto enumEntries(LightKind) {
    return std::array{std::pair{"point", LightKind::Point}, std::pair{"spot", LightKind::Spot},
                      std::pair{"directional", LightKind::Directional}};
}

class Light : public Component {
public:
    LightKind kind = LightKind::Point;
    Color color = Color::white();
    float intensity = 1;   // >= 0, multiplies colour
    float range = 10;      // units, > 0; ignored by directional lights
    float spotAngle = 30;  // full cone angle, degrees, in (0, 180); spot lights only

    static void reflect(TypeBuilder<Light>& t);
};

}  // namespace samerti
