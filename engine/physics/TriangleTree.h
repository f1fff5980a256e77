#pragma once
// Private to engine/physics: TriangleTree, a bounding-volume hierarchy over the triangles of a
// TriangleMesh, answering the ray queries of mesh colliders. Built once per mesh (when its
// collider's shape is made) and shared by every collider using that mesh; queries work in the
// mesh's own space.
//
// A ray walks the nearer child first and gives up on any box that starts past the nearest hit
// so far, so a ray onto a level costs a few dozen boxes whatever its length. The ray-triangle
// test is watertight: a ray through a shared edge or corner hits one of the triangles there,
// never slips between them. Both faces of a triangle are hit; a ray lying in a triangle's
// plane, or starting on it, does not hit it.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/physics/Mesh.h"

namespace samerti {

struct TriangleTreeHit {
    float along = 0;             // how far along the ray, in lengths of its direction
    std::uint32_t triangle = 0;  // index of the triangle in the mesh (indices / 3)
    Vec3 normal;                 // the triangle's geometric normal (edge1 x edge2), not unit
};

class TriangleTree {
public:
    // Triangles without area are left out: no ray can hit them.
    explicit TriangleTree(const TriangleMesh& mesh);

    // The nearest triangle the ray from `origin` along `direction` crosses at 0 < along <=
    // maxAlong; nullopt for none or a zero direction. Mesh space.
    [[nodiscard]] std::optional<TriangleTreeHit> nearest(Vec3 origin, Vec3 direction,
                                                         float maxAlong) const;

    [[nodiscard]] size_t triangleCount() const { return triangles_.size(); }

private:
    struct Node {
        float box[6];         // lowest x, y, z, then highest x, y, z
        std::uint32_t first;  // a leaf's first triangle, or an inner node's first child
        std::uint32_t count;  // triangles of a leaf; 0 for an inner node (children first, first+1)
    };
    struct Triangle {
        float a[3], b[3], c[3];
    };
    struct Builder;

    std::vector<Node> nodes_;               // root first
    std::vector<Triangle> triangles_;       // in tree order
    std::vector<std::uint32_t> meshIndex_;  // tree order -> triangle of the mesh
};

}  // namespace samerti
