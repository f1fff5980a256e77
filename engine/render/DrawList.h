#pragma once
// Private to engine/render: what a camera draws, worked out on the CPU before any OpenGL call:
// which mesh instances it sees (its layers, its view), in what order, and in which instanced
// draw calls. Needs no display, so tests check culling, sorting and batching directly.
//
//   items    DrawItem: one mesh instance of the frame (the renderer makes one per MeshRenderer)
//   views    Frustum, frustumOf, sphereInside: the six planes of a view and the sphere test
//   lists    buildDrawList: for one camera, the instances in drawing order and the runs over them

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"

namespace samerti {

// One mesh instance as this frame draws it.
struct DrawItem {
    Mat4 model;
    Vec3 centre;   // world space
    float radius;  // of a sphere around the centre holding the whole mesh
    int mesh;      // the renderer's mesh and texture ids: instances sharing both batch together
    int texture;
    int layer;    // 0..31
    Color color;  // alpha below 1: transparent
    Color emissive;
    Vec2 uvScale;
};

// The six planes of a view, as (a, b, c, d) with inside where a x + b y + c z + d >= 0.
using Frustum = std::array<Vec4, 6>;
[[nodiscard]] Frustum frustumOf(const Mat4& viewProjection);
[[nodiscard]] bool sphereInside(const Frustum& frustum, Vec3 centre, float radius);
// The largest scale along the model's axes (for the bounding radius).
[[nodiscard]] float maxScale(const Mat4& model);

// Consecutive instances of the order sharing a mesh and a texture: one instanced draw call.
struct DrawRun {
    int mesh;
    int texture;
    std::size_t first;  // into DrawList::order
    std::size_t count;
};

struct DrawList {
    // Indices into the items: the opaque ones grouped by mesh, then texture; then the
    // transparent ones, farthest from the eye first.
    std::vector<int> order;
    std::size_t opaqueCount = 0;
    std::vector<DrawRun> opaqueRuns;
    std::vector<DrawRun> transparentRuns;
    int culled = 0;                       // on the camera's layers but outside its view
    std::vector<int> transparentScratch;  // kept between frames to save allocating
};

// The list of what a camera with `viewProjection`, at `eye`, drawing the layers of `layerMask`
// (bit n: layer n) draws of `items`. `out` is reused to save allocating.
void buildDrawList(std::span<const DrawItem> items, const Mat4& viewProjection, Vec3 eye,
                   std::uint32_t layerMask, DrawList& out);

}  // namespace samerti
