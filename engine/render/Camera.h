#pragma once
// Camera: a view of the world drawn to the whole window, looking along its object's forward
// (+Z) axis. Cameras are drawn in ascending `depth`; each one clears what its `clear` says first.
// The held item is drawn by a second camera on the player's camera object: depth above the
// main camera's, `clear` "depth" (the world stays, the item is never hidden inside a wall) and a
// culling mask of the item layer alone, which the main camera leaves out.
//
//     {"type": "Camera", "fieldOfView": 60, "nearClip": 0.05, "farClip": 500,
//      "clearColor": "#05060a", "cullingMask": -1, "depth": 0, "clear": "color"}

#include <array>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

enum class CameraClear {
    Color,  // clear to clearColor and clear depth
    Depth,  // keep the picture, clear depth: draws over earlier cameras
    None,   // keep both
};

constexpr auto enumEntries(CameraClear) {
    return std::array{std::pair{"color", CameraClear::Color},
                      std::pair{"depth", CameraClear::Depth}, std::pair{"none", CameraClear::None}};
}

class Camera : public Component {
public:
    float fieldOfView = 60;  // full vertical angle, degrees, in (0, 180)
    float nearClip = 0.05f;  // units, > 0
    float farClip = 1000;    // units, > nearClip
    Color clearColor = Color::black();
    int cullingMask = -1;  // bit n set: objects on layer n are drawn; -1 is every layer
    int depth = 0;         // drawing order among cameras, lowest first
    CameraClear clear = CameraClear::Color;

    static void reflect(TypeBuilder<Camera>& t);

    // View space is the camera's own frame without scale: world to view.
    [[nodiscard]] Mat4 viewMatrix() const;
    // View to clip space for a picture `aspect` wide per unit of height (> 0).
    [[nodiscard]] Mat4 projectionMatrix(float aspect) const;
    [[nodiscard]] bool drawsLayer(int layer) const { return (cullingMask >> layer) & 1; }
};

}  // namespace samerti
