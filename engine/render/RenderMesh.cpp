/*
 * Makes meshes for the renderer, either built in code from a primitive's name or taken from OBJ
 * data. The primitives go through Builder, which gathers vertices and triangles in one mesh that
 * is then moved out; parsed OBJ polygons go through renderMeshOf, whether they came from text or a
 * file. The primitives' triangles run counter-clockwise seen from the side their normals face, and
 * a new shape needs the same winding.
 */
#include "engine/render/RenderMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/mesh/ObjFile.h"

namespace samerti {
namespace {

constexpr int kRoundSegments = 24;  // around the Y axis
constexpr int kSphereRings = 16;    // pole to pole

// Indices count from the start of the whole mesh, so parts can be added one after another, as the
// cylinder's side and two lids are.
class Builder {
public:
    std::uint32_t vertex(Vec3 position, Vec3 normal, Vec2 uv) {
        mesh.vertices.push_back({position, normalized(normal), uv});
        return std::uint32_t(mesh.vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat disc at height y facing `up` (+1) or down (-1).
    void disc(float y, float radius, float facing) {
        const std::uint32_t centre = vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
        const std::uint32_t first = std::uint32_t(mesh.vertices.size());
        // Makes 25 rim vertices for 24 segments: the last repeats the first one's place, so every
        // triangle can use first + i + 1.
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float a = 2 * kPi * float(i) / kRoundSegments;
            const float x = std::sin(a), z = std::cos(a);
            vertex({x * radius, y, z * radius}, {0, facing, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        }
        for (std::uint32_t i = 0; i < kRoundSegments; ++i) {
            if (facing > 0) triangle(centre, first + i, first + i + 1);
            else triangle(centre, first + i + 1, first + i);
        }
    }
    // Rings of a surface of revolution: radius and height per ring, with their normals' slope.
    void lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, float vStart,
               float vEnd) {
        // Both lists need the same length and at least two rings: with one, the division by rings
        // - 1 is 0 / 0. Rings must run from bottom to top, or the winding turns inside out.
        const std::uint32_t first = std::uint32_t(mesh.vertices.size());
        const int rings = int(profile.size());
        for (int r = 0; r < rings; ++r) {
            const float v = lerpUnclamped(vStart, vEnd, float(r) / float(rings - 1));
            // The seam is stored twice, with u = 0 and u = 1; sharing it would squeeze the whole
            // texture backwards into the last segment.
            for (int i = 0; i <= kRoundSegments; ++i) {
                const float a = 2 * kPi * float(i) / kRoundSegments;
                const float x = std::sin(a), z = std::cos(a);
                vertex({x * profile[r].x, profile[r].y, z * profile[r].x},
                       {x * normals[r].x, normals[r].y, z * normals[r].x},
                       {float(i) / kRoundSegments, v});
            }
        }
        const std::uint32_t stride = kRoundSegments + 1;
        for (int r = 0; r + 1 < rings; ++r)
            for (std::uint32_t i = 0; i < kRoundSegments; ++i) {
                const std::uint32_t a = first + std::uint32_t(r) * stride + i;
                quad(a, a + 1, a + stride + 1, a + stride);
            }
    }

    RenderMesh mesh;
};

// In each face u cross v points along the normal, so a, d, e, g run counter-clockwise. Four
// vertices per face, 24 in all, let the faces that meet at a corner keep their own normals.
RenderMesh makeBox() {
    Builder b;
    struct Face {
        Vec3 normal, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const Vec3 c = f.normal * 0.5f;
        const std::uint32_t a = b.vertex(c - f.u * 0.5f - f.v * 0.5f, f.normal, {0, 0});
        const std::uint32_t d = b.vertex(c + f.u * 0.5f - f.v * 0.5f, f.normal, {1, 0});
        const std::uint32_t e = b.vertex(c + f.u * 0.5f + f.v * 0.5f, f.normal, {1, 1});
        const std::uint32_t g = b.vertex(c - f.u * 0.5f + f.v * 0.5f, f.normal, {0, 1});
        b.quad(a, d, e, g);
    }
    // The mesh is a member of a local, so without std::move the return would copy both vectors.
    return std::move(b.mesh);
}

RenderMesh makePlane() {
    Builder b;
    const Vec3 up{0, 1, 0};
    // C++ leaves the order of these vertex calls open; each index still lands in its own place, so
    // the winding holds.
    b.quad(b.vertex({-5, 0, -5}, up, {0, 0}), b.vertex({-5, 0, 5}, up, {0, 1}),
           b.vertex({5, 0, 5}, up, {1, 1}), b.vertex({5, 0, -5}, up, {1, 0}));
    return std::move(b.mesh);
}

RenderMesh makeCylinder() {
    Builder b;
    b.lathe({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, 0, 1);
    b.disc(1, 0.5f, 1);
    b.disc(-1, 0.5f, -1);
    return std::move(b.mesh);
}

RenderMesh makeCone() {
    Builder b;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const Vec2 n{1, 0.5f};
    // The tip is a ring of 25 vertices at one point, each with the normal of its own side; one
    // triangle of each quad has no area there.
    b.lathe({{0.5f, -0.5f}, {0, 0.5f}}, {n, n}, 0, 1);
    b.disc(-0.5f, 0.5f, -1);
    return std::move(b.mesh);
}

// Rings of a sphere of `radius` whose upper half is raised by `lift` and lower half lowered by
// it: a sphere for lift 0, a capsule's two caps and its straight middle otherwise.
RenderMesh makeRound(float radius, float lift) {
    Builder b;
    std::vector<Vec2> profile, normals;
    for (int r = 0; r <= kSphereRings; ++r) {
        const float polar = kPi * float(r) / kSphereRings;  // 0 at the bottom pole
        const float ny = -std::cos(polar), nr = std::sin(polar);
        const float y = ny * radius + (ny < 0 ? -lift : lift);
        // A capsule (lift 0.5) gets its equator twice, at y = -0.5 and 0.5, and the band between
        // is the straight side: 18 rings against a sphere's 17. Its poles land at -1 and 1.
        if (lift > 0 && r == kSphereRings / 2) {
            profile.push_back({nr * radius, -lift});
            normals.push_back({nr, 0});
        }
        // The cosine of a quarter turn is not exactly 0 in floats, so ny could fall on either
        // side; the equator's height is therefore set outright.
        profile.push_back({nr * radius, r == kSphereRings / 2 ? lift : y});
        normals.push_back({nr, ny});
    }
    b.lathe(profile, normals, 0, 1);
    return std::move(b.mesh);
}

// One vertex per corner of each polygon, shared by the triangles fanned from it (the fan order
// ObjFile documents); normals the file leaves out come from the face.
RenderMesh renderMeshOf(const ObjFile& file) {
    RenderMesh mesh;
    auto vertex = [&](const ObjCorner& c) {
        mesh.vertices.push_back({file.positions[c.position],
                                 c.normal != ObjCorner::kNone ? file.normals[c.normal] : Vec3{},
                                 c.uv != ObjCorner::kNone ? file.uvs[c.uv] : Vec2{}});
        return std::uint32_t(mesh.vertices.size() - 1);
    };
    mesh.indices.reserve(file.triangles.size() * 3);
    std::uint32_t first = 0, previous = 0;
    for (size_t i = 0; i < file.triangles.size(); ++i) {
        const ObjTriangle& t = file.triangles[i];
        // A face's first triangle makes corners 0 and 2, then each of its triangles adds corner 1,
        // so a quad's two triangles make 4 vertices. This needs the triangles of one face to lie
        // next to each other.
        if (i == 0 || t.face != file.triangles[i - 1].face) {
            first = vertex(t.corners[0]);
            previous = vertex(t.corners[2]);
        }
        const std::uint32_t next = vertex(t.corners[1]);
        mesh.indices.insert(mesh.indices.end(), {first, next, previous});
        previous = next;
    }
    // Only zero normals are filled in, by the first triangle that uses the vertex; later triangles
    // of the same polygon find them set.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        RenderVertex& a = mesh.vertices[mesh.indices[i]];
        RenderVertex& b = mesh.vertices[mesh.indices[i + 1]];
        RenderVertex& c = mesh.vertices[mesh.indices[i + 2]];
        if (a.normal != Vec3{} && b.normal != Vec3{} && c.normal != Vec3{}) continue;
        const Vec3 n = normalized(cross(b.position - a.position, c.position - a.position));
        for (RenderVertex* v : {&a, &b, &c})
            if (v->normal == Vec3{}) v->normal = n;
    }
    return mesh;
}

}  // namespace

// Measured from the mesh's own origin, not its middle. An empty mesh gives 0, the box sqrt(0.75),
// about 0.87.
float RenderMesh::boundingRadius() const {
    float r2 = 0;
    for (const RenderVertex& v : vertices) r2 = std::max(r2, lengthSquared(v.position));
    return std::sqrt(r2);
}

// Must list the same names as primitiveMesh; the match is exact, so "Box" is not one.
bool isPrimitiveName(std::string_view name) {
    return name == "box" || name == "plane" || name == "cylinder" || name == "cone" ||
           name == "sphere" || name == "capsule";
}

std::optional<RenderMesh> primitiveMesh(std::string_view name) {
    if (name == "box") return makeBox();
    if (name == "plane") return makePlane();
    if (name == "cylinder") return makeCylinder();
    if (name == "cone") return makeCone();
    if (name == "sphere") return makeRound(0.5f, 0);
    if (name == "capsule") return makeRound(0.5f, 0.5f);
    return std::nullopt;
}

Result<RenderMesh> parseObjMesh(std::string_view text) {
    const Result<ObjFile> file = parseObj(text);
    if (!file) return file.failure();
    return renderMeshOf(*file);
}

Result<std::shared_ptr<const RenderMesh>> loadObjMesh(const std::filesystem::path& file) {
    const Result<ObjFile> obj = readObjFile(file);
    if (!obj) return obj.failure();
    return std::make_shared<const RenderMesh>(renderMeshOf(*obj));
}

}  // namespace samerti
