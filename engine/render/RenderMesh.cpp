#include "engine/render/RenderMesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/math/Mathf.h"

namespace samerti {
namespace {

constexpr int kRoundSegments = 24;  // around the Y axis
constexpr int kSphereRings = 16;    // pole to pole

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
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float a = 2 * kPi * float(i) / kRoundSegments;
            const float x = std::sin(a), z = std::cos(a);
            vertex({x * radius, y, z * radius}, {0, facing, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        }
        for (std::uint32_t i = 0; i < kRoundSegments; ++i) {
            if (facing > 0)
                triangle(centre, first + i, first + i + 1);
            else
                triangle(centre, first + i + 1, first + i);
        }
    }
    // Rings of a surface of revolution: radius and height per ring, with their normals' slope.
    void lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, float vStart,
               float vEnd) {
        const std::uint32_t first = std::uint32_t(mesh.vertices.size());
        const int rings = int(profile.size());
        for (int r = 0; r < rings; ++r) {
            const float v = lerpUnclamped(vStart, vEnd, float(r) / float(rings - 1));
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
    return std::move(b.mesh);
}

RenderMesh makePlane() {
    Builder b;
    const Vec3 up{0, 1, 0};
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
        if (lift > 0 && r == kSphereRings / 2) {
            profile.push_back({nr * radius, -lift});
            normals.push_back({nr, 0});
        }
        profile.push_back({nr * radius, r == kSphereRings / 2 ? lift : y});
        normals.push_back({nr, ny});
    }
    b.lathe(profile, normals, 0, 1);
    return std::move(b.mesh);
}

bool parseFloat(std::string_view text, float& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseInt(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

float RenderMesh::boundingRadius() const {
    float r2 = 0;
    for (const RenderVertex& v : vertices) r2 = std::max(r2, lengthSquared(v.position));
    return std::sqrt(r2);
}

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

std::optional<RenderMesh> parseObjMesh(std::string_view text, std::string& error) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    RenderMesh mesh;
    bool computeNormals = false;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    // An OBJ index (1-based, or negative from the end) into a list of `count`; -1 if out of range.
    auto resolveIndex = [](int index, size_t count) -> long {
        const long i = index > 0 ? long(index) - 1 : long(count) + index;
        return i >= 0 && i < long(count) ? i : -1;
    };

    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const auto words = splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        const std::string_view kind = words[0];
        if (kind == "v" || kind == "vn" || kind == "vt") {
            const size_t need = kind == "vt" ? 2 : 3;
            if (words.size() < need + 1)
                return fail("expected " + std::to_string(need) + " numbers");
            float f[3] = {0, 0, 0};
            for (size_t i = 0; i < need; ++i)
                if (!parseFloat(words[i + 1], f[i]))
                    return fail("not a number: " + std::string(words[i + 1]));
            // Mirroring X turns the right-handed file into our left-handed frame.
            if (kind == "v")
                positions.push_back({-f[0], f[1], f[2]});
            else if (kind == "vn")
                normals.push_back(normalized(Vec3{-f[0], f[1], f[2]}));
            else
                uvs.push_back({f[0], f[1]});
        } else if (kind == "f") {
            if (words.size() < 4) return fail("a face needs at least three corners");
            std::vector<std::uint32_t> corners;
            bool faceHasNormals = true;
            for (size_t i = 1; i < words.size(); ++i) {
                int idx[3] = {0, 0, 0};
                std::string_view w = words[i];
                for (int part = 0; part < 3 && !w.empty(); ++part) {
                    const size_t slash = w.find('/');
                    const std::string_view piece = w.substr(0, slash);
                    if (!piece.empty() && !parseInt(piece, idx[part]))
                        return fail("bad corner: " + std::string(words[i]));
                    w = slash == std::string_view::npos ? std::string_view() : w.substr(slash + 1);
                }
                const long p = resolveIndex(idx[0], positions.size());
                if (p < 0)
                    return fail("corner refers to a missing vertex: " + std::string(words[i]));
                const long t = idx[1] ? resolveIndex(idx[1], uvs.size()) : -1;
                const long n = idx[2] ? resolveIndex(idx[2], normals.size()) : -1;
                if ((idx[1] && t < 0) || (idx[2] && n < 0))
                    return fail("corner refers to a missing coordinate: " + std::string(words[i]));
                faceHasNormals = faceHasNormals && n >= 0;
                mesh.vertices.push_back({positions[size_t(p)], n >= 0 ? normals[size_t(n)] : Vec3{},
                                         t >= 0 ? uvs[size_t(t)] : Vec2{}});
                corners.push_back(std::uint32_t(mesh.vertices.size() - 1));
            }
            computeNormals = computeNormals || !faceHasNormals;
            // Mirroring reverses the turn of every polygon; fanning the other way restores it.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i + 1], corners[i]});
        }
    }
    if (mesh.indices.empty()) {
        error = "no faces";
        return std::nullopt;
    }
    if (computeNormals) {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            RenderVertex& a = mesh.vertices[mesh.indices[i]];
            RenderVertex& b = mesh.vertices[mesh.indices[i + 1]];
            RenderVertex& c = mesh.vertices[mesh.indices[i + 2]];
            if (a.normal != Vec3{} && b.normal != Vec3{} && c.normal != Vec3{}) continue;
            const Vec3 n = normalized(cross(b.position - a.position, c.position - a.position));
            for (RenderVertex* v : {&a, &b, &c})
                if (v->normal == Vec3{}) v->normal = n;
        }
    }
    return mesh;
}

std::shared_ptr<const RenderMesh> loadObjMesh(const std::filesystem::path& file,
                                              std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<RenderMesh> mesh = parseObjMesh(text.str(), error);
    if (!mesh) return nullptr;
    return std::make_shared<const RenderMesh>(std::move(*mesh));
}

}  // namespace samerti
