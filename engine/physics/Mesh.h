#pragma once
// TriangleMesh: bare triangles (positions and indices, no normals or texture coordinates), the
// asset type of mesh colliders and of anything else that needs only a surface: level geometry,
// navigation input.
//
// Files are Wavefront OBJ, read with the same conventions as the renderer's meshes: "v x y z"
// and "f a b c ..." lines (corners may be "a/t/n"; polygons are fanned; negative indices count
// back from the last vertex); other lines are ignored. The file is taken to be right-handed, as
// modelling tools write it, and is mirrored on X into the engine's left-handed frame, with the
// turn of each face kept, so a collider lines up with the mesh drawn from the same file.
// The Physics service sets the loader (Assets::Loader<TriangleMesh>) on its world's assets.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vec.h"

namespace samerti {

struct TriangleMesh {
    std::vector<Vec3> vertices;          // metres, in the mesh's own space
    std::vector<std::uint32_t> indices;  // three per triangle, into vertices

    [[nodiscard]] size_t triangleCount() const { return indices.size() / 3; }
    // "" when every index is in range and the count is a multiple of three, else what is wrong.
    [[nodiscard]] std::string check() const;
};

// Parses OBJ text. On failure returns nullopt and says why in `error` ("line 12: ...").
[[nodiscard]] std::optional<TriangleMesh> parseObjTriangles(std::string_view text,
                                                            std::string& error);

// The asset loader: reads and parses an OBJ file ("cannot be opened", "line 3: ...").
[[nodiscard]] std::shared_ptr<const TriangleMesh> loadObjTriangles(
    const std::filesystem::path& file, std::string& error);

}  // namespace samerti
