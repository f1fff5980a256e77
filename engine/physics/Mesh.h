#pragma once
// TriangleMesh: bare triangles (positions and indices, no normals or texture coordinates), the
// asset type of mesh colliders and of anything else that needs only a surface: level geometry,
// navigation input.
//
// Files are Wavefront OBJ, read by engine/mesh/ObjFile.h exactly as the renderer's meshes are
// (mirrored on X into the engine's frame, faces still facing outward), so a collider lines up
// with the mesh drawn from the same file. Only positions and faces are read: texture coordinates
// and normals are skipped unchecked, since a surface has no use for them.
// The Physics service sets the loader (Assets::Loader<TriangleMesh>) on its world's assets.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"

namespace samerti {

struct TriangleMesh {
    std::vector<Vec3> vertices;          // metres, in the mesh's own space
    std::vector<std::uint32_t> indices;  // three per triangle, into vertices

    [[nodiscard]] size_t triangleCount() const { return indices.size() / 3; }
    // "" when every index is in range and the count is a multiple of three, else what is wrong.
    [[nodiscard]] std::string check() const;
};

// Parses OBJ text; a failure says why ("line 12: ...").
[[nodiscard]] Result<TriangleMesh> parseObjTriangles(std::string_view text);

// The asset loader: reads and parses an OBJ file ("cannot be opened", "line 3: ...").
[[nodiscard]] Result<std::shared_ptr<const TriangleMesh>> loadObjTriangles(
    const std::filesystem::path& file);

}  // namespace samerti
