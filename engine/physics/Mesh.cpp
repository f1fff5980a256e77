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
    mesh.vertices = std::move(file.positions);
    mesh.indices.reserve(file.triangles.size() * 3);
    for (const ObjTriangle& t : file.triangles)
        for (const ObjCorner& c : t.corners) mesh.indices.push_back(c.position);
    return mesh;
}

}  // namespace

std::optional<TriangleMesh> parseObjTriangles(std::string_view text, std::string& error) {
    std::optional<ObjFile> file = parseObj(text, error, ObjContent::Positions);
    if (!file) return std::nullopt;
    return trianglesOf(std::move(*file));
}

std::shared_ptr<const TriangleMesh> loadObjTriangles(const std::filesystem::path& file,
                                                     std::string& error) {
    std::optional<ObjFile> obj = readObjFile(file, error, ObjContent::Positions);
    if (!obj) return nullptr;
    return std::make_shared<const TriangleMesh>(trianglesOf(std::move(*obj)));
}

}  // namespace samerti
