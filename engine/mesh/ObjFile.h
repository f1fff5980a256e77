#pragma once
// ObjFile: a Wavefront OBJ mesh as the file states it, read once for every service that needs
// geometry (the renderer's meshes, physics colliders) so that they agree on what a file means.
//
// Read lines: "v x y z", "vt u v", "vn x y z" and "f a b c ..." whose corners are "p", "p/t",
// "p//n" or "p/t/n" (1-based, or negative to count back from the last one read so far); other
// lines and "#" comments are ignored.
//
// The file is taken to be right-handed, as modelling tools write it, and is mirrored on X into
// the engine's left-handed frame (Y up, Z forward, X right). Mirroring reverses the turn of every
// polygon, so polygons are fanned the other way round: a face that faced outward in the file
// still faces outward, and a collider lines up with the mesh drawn from the same file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Vec.h"

namespace samerti {

// One corner of a triangle: indices into the lists of its ObjFile.
struct ObjCorner {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // the corner names no such attribute

    std::uint32_t position = 0;    // into ObjFile::positions, always valid
    std::uint32_t uv = kNone;      // into ObjFile::uvs, or kNone
    std::uint32_t normal = kNone;  // into ObjFile::normals, or kNone

    [[nodiscard]] bool operator==(const ObjCorner&) const = default;
};

// A triangle fanned from a polygon of the file. Polygon corners c0 c1 c2 c3 ... become the
// triangles (c0 c2 c1), (c0 c3 c2), ... in that order: each starts at the polygon's first corner
// and shares its last corner with the next one's middle, which lets a reader that keeps a
// polygon's corners together (one vertex per corner) rebuild them.
struct ObjTriangle {
    std::array<ObjCorner, 3> corners;
    std::uint32_t face = 0;  // the polygon it came from, counting the file's "f" lines from 0
};

struct ObjFile {
    std::vector<Vec3> positions;  // in the engine's frame, one unit per metre
    std::vector<Vec2> uvs;        // texture coordinates, (0, 0) at the texture's bottom-left
    std::vector<Vec3> normals;    // in the engine's frame, unit length (zero if the file's was)
    std::vector<ObjTriangle> triangles;  // front faces turned as the engine expects
};

// What to read. A surface needs only positions: with Positions the "vt" and "vn" lines and
// whatever follows the first "/" of a corner are neither read nor checked.
enum class ObjContent { Everything, Positions };

// Parses OBJ text. A failure says why: "line 12: not a number: x", or "no faces" when the text
// has no polygon at all.
[[nodiscard]] Result<ObjFile> parseObj(std::string_view text,
                                       ObjContent content = ObjContent::Everything);

// Reads and parses an OBJ file; "cannot be opened" when it cannot be read, else as parseObj.
[[nodiscard]] Result<ObjFile> readObjFile(const std::filesystem::path& file,
                                          ObjContent content = ObjContent::Everything);

}  // namespace samerti
