#pragma once
// RenderMesh: triangles as the renderer draws them, in the engine's left-handed frame (Y up, Z
// forward, X right), one unit of length per metre.
//
//   data        RenderMesh (vertices with position, normal and texture coordinate; indices)
//   primitives  primitiveMesh("box" | "plane" | "cylinder" | "cone" | "sphere" | "capsule")
//   files       parseObjMesh, loadObjMesh (Wavefront OBJ): the asset loader for meshes
//
// Primitives have the sizes a level author expects without a scale: a box is 1 unit on each
// side, a plane 10 by 10 units lying on Y = 0 and facing up, a cylinder and a capsule 2 units
// tall with radius 0.5, a cone 1 unit tall, a sphere of radius 0.5; all centred on the origin
// (the cone stands on its base at Y = -0.5).
//
// Front faces turn clockwise as seen from outside, the way OpenGL sees them through our
// left-handed projection; the renderer culls back faces only for transparent meshes, so a
// closed glass box blends once and not twice.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"

namespace samerti {

struct RenderVertex {
    Vec3 position;
    Vec3 normal;  // unit length
    Vec2 uv;      // texture coordinate, (0, 0) at the bottom-left of the texture
};

struct RenderMesh {
    std::vector<RenderVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, into vertices

    // Smallest sphere around the origin holding every vertex: what culling tests.
    [[nodiscard]] float boundingRadius() const;
};

// The primitive with this name, or nullopt when there is none of that name.
[[nodiscard]] std::optional<RenderMesh> primitiveMesh(std::string_view name);
// True for the six names primitiveMesh knows.
[[nodiscard]] bool isPrimitiveName(std::string_view name);

// Parses Wavefront OBJ text with engine/mesh/ObjFile.h (mirrored on X into the engine's frame,
// polygons fanned into triangles that still face outward): one vertex per polygon corner, and
// normals the file leaves out computed per face. A failure says why, with the line number.
[[nodiscard]] Result<RenderMesh> parseObjMesh(std::string_view text);

// The asset loader for meshes (Assets::Loader<RenderMesh>): reads and parses an OBJ file.
[[nodiscard]] Result<std::shared_ptr<const RenderMesh>> loadObjMesh(
    const std::filesystem::path& file);

}  // namespace samerti
