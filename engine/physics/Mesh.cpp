/*
 * Turns Wavefront OBJ, from text or from a file, into bare triangles. Both entry points parse
 * positions only, pass a parse failure straight on, and share one conversion that flattens each
 * face's three corners into the index list.
 */
#include "engine/physics/Mesh.h"

#include "engine/mesh/ObjFile.h"

namespace samerti {

std::string TriangleMesh::check() const {
    if (indices.size() % 3 != 0) return "the index count is not a multiple of three";
    for (std::uint32_t i : indices)
        if (i >= vertices.size())
            return "index " + std::to_string(i) + " is past the last of " +
                   std::to_string(vertices.size()) + " vertices";
    return {};
}

namespace {

TriangleMesh trianglesOf(ObjFile&& file) {
    TriangleMesh mesh;
    // Moved, not copied: both callers give up their parsed file, so a large level needs no second
    // vertex array.
    mesh.vertices = std::move(file.positions);
    mesh.indices.reserve(file.triangles.size() * 3);
    for (const ObjTriangle& t : file.triangles)
        for (const ObjCorner& c : t.corners) mesh.indices.push_back(c.position);
    // Indices are not range-checked here; check() is what tests them.
    return mesh;
}

}  // namespace

Result<TriangleMesh> parseObjTriangles(std::string_view text) {
    Result<ObjFile> file = parseObj(text, ObjContent::Positions);
    if (!file) return file.failure();
    return trianglesOf(std::move(*file));
}

Result<std::shared_ptr<const TriangleMesh>> loadObjTriangles(const std::filesystem::path& file) {
    Result<ObjFile> obj = readObjFile(file, ObjContent::Positions);
    if (!obj) return obj.failure();
    return std::make_shared<const TriangleMesh>(trianglesOf(std::move(*obj)));
}

}  // namespace samerti
