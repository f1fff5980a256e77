#pragma once
// MeshRenderer: draws a mesh at its object's transform with a simple material.
//
//     {"type": "MeshRenderer", "mesh": "box", "color": "#8a7f70", "texture": "textures/kayu.png",
//      "textureScale": [2, 2], "emissive": [0, 0, 0]}
//
// `mesh` is a primitive name (box, plane, cylinder, cone, sphere, capsule; see RenderMesh.h) or the
// asset path of an OBJ file. `texture` is the asset path of a PNG, or empty for plain colour.
// Both are read when first drawn: a name that does not resolve is logged once and the object is
// drawn in magenta, so a missing file shows on screen rather than stopping the scene.
//
// Transparency: a colour alpha below 1 blends the object over what is behind it (drawn after
// every opaque object, farthest first); texture alpha multiplies it.
// Which cameras draw it is decided by the object's layer (Camera::cullingMask).

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/scene/Component.h"

namespace samerti {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Color color = Color::white();     // multiplies the texture; alpha below 1 is transparent
    std::string texture;              // PNG asset path; empty: none
    Vec2 textureScale{1, 1};          // repeats of the texture across the mesh's coordinates
    Color emissive = Color::black();  // light of its own, added after lighting and before fog

    static void reflect(TypeBuilder<MeshRenderer>& t);

private:
    friend class Renderer;
    int slot_ = -1;  // place in the renderer's list while drawn
    // What `mesh` and `texture` resolved to, and from which strings: resolved again only when a
    // string changes.
    std::string drawnMesh_;
    std::string drawnTexture_;
    int meshId_ = -1;
    int textureId_ = -1;
};

}  // namespace samerti
