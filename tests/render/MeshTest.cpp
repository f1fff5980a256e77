/*
 * Checks mesh building, the render settings record and PNG files without opening a window. The
 * built-in shapes and a parsed OBJ text go through the same winding check, which holds triangle
 * order and vertex normals to one side. Settings are read from JSON text and judged by the error
 * that comes back, while a picture is written to a temporary folder and read again. The tests
 * share helpers but no state.
 */
#include "engine/render/RenderMesh.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldCodec.h"
#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace samerti {
namespace {

struct Extent {
    Vec3 min, max;
};

// Starts from the first vertex rather than from zero, so a shape lying wholly to one side of the
// origin still gets its true bounds. The mesh must hold at least one vertex.
Extent extentOf(const RenderMesh& m) {
    Extent e{m.vertices[0].position, m.vertices[0].position};
    for (const RenderVertex& v : m.vertices) {
        e.min = {std::min(e.min.x, v.position.x), std::min(e.min.y, v.position.y),
                 std::min(e.min.z, v.position.z)};
        e.max = {std::max(e.max.x, v.position.x), std::max(e.max.y, v.position.y),
                 std::max(e.max.z, v.position.z)};
    }
    return e;
}

// Every triangle with an area turns clockwise seen from the side its normals face: with the
// engine's cross product, the face normal from its corners agrees with its vertex normals.
void expectFrontFacesOutward(const RenderMesh& m, const std::string& name) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const RenderVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                           &c = m.vertices[m.indices[i + 2]];
        const Vec3 face = cross(b.position - a.position, c.position - a.position);
        // A triangle with two corners at one point has a zero cross product, so it has no side to
        // compare.
        if (length(face) < 1e-6f) continue;
        // Only the sign counts, so the three normals are summed without averaging. A failed ASSERT
        // leaves just this helper, at the first bad triangle; the calling test goes on.
        ASSERT_GT(dot(face, a.normal + b.normal + c.normal), 0) << name << " triangle " << i / 3;
    }
}

TEST(Primitives, HaveTheirDocumentedSizesAndOutwardNormals) {
    const std::pair<const char*, Extent> cases[] = {
        {"box", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"plane", {{-5, 0, -5}, {5, 0, 5}}},
        {"cylinder", {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
        {"cone", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"sphere", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"capsule", {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
    };
    for (const auto& [name, want] : cases) {
        const std::optional<RenderMesh> mesh = primitiveMesh(name);
        ASSERT_TRUE(mesh) << name;
        EXPECT_TRUE(isPrimitiveName(name));
        const Extent e = extentOf(*mesh);
        EXPECT_TRUE(approximatelyEqual(e.min, want.min, 1e-3f)) << name << e.min;
        EXPECT_TRUE(approximatelyEqual(e.max, want.max, 1e-3f)) << name << e.max;
        EXPECT_EQ(mesh->indices.size() % 3, 0u);
        expectFrontFacesOutward(*mesh, name);
        for (std::uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
        for (const RenderVertex& v : mesh->vertices) {
            EXPECT_NEAR(length(v.normal), 1, 1e-3f) << name;
            // Normals point away from the centre (the plane's up, the flat caps along Y).
            if (std::string(name) != "plane") {
                // The small negative slack leaves room for rounding where a normal stands at a
                // right angle to its position.
                EXPECT_GE(dot(v.normal, v.position), -1e-4f) << name;
            }
        }
    }
    EXPECT_FALSE(primitiveMesh("bxo"));
    EXPECT_FALSE(isPrimitiveName("models/meja.obj"));
}

TEST(ObjFiles, EachPolygonCornerBecomesAVertexWithItsAttributes) {
    // A floor quad facing up with its normal in the file, and a wall triangle on one of its
    // edges without one: a vertex shared between them would take one face's normal for both.
    const auto mesh = parseObjMesh(R"(v 0 0 0
v 0 0 1
v 1 0 1
v 1 0 0
v 0 1 0
vt 0 0
vt 1 1
vn 0 2 0
f 1/1/1 2/1/1 3/2/1 4/2/1
f 1 4 5
)");
    ASSERT_TRUE(mesh) << mesh.error();
    // Four corners of the quad plus three of the triangle; positions 1 and 4 are used by both
    // faces and so appear twice.
    ASSERT_EQ(mesh->vertices.size(), 7u);
    // The quad becomes a fan from its first corner. Each triangle has its last two corners
    // swapped, 0 1 2 to 0 2 1, because negating X mirrors the shape and would otherwise turn its
    // faces inside out.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5}));
    // The file's fourth position, 1 0 0, arrives with X negated.
    EXPECT_EQ(mesh->vertices[3].position, (Vec3{-1, 0, 0}));
    EXPECT_EQ(mesh->vertices[2].uv, (Vec2{1, 1}));
    // The file gives 0 2 0, so this also shows that normals are brought to unit length.
    EXPECT_EQ(mesh->vertices[0].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(mesh->vertices[4].position, mesh->vertices[0].position);
    // A corner without a texture index gets zero coordinates.
    EXPECT_EQ(mesh->vertices[4].uv, (Vec2{0, 0}));
    // The triangle lies in the plane z = 0, so a normal worked out from its corners can only point
    // along Z. Its sign is left to the winding check below.
    EXPECT_NEAR(std::fabs(mesh->vertices[4].normal.z), 1, 1e-5f);
    // Measured from the origin, not from the middle of the mesh: the farthest vertex is one unit
    // away along both X and Z.
    EXPECT_NEAR(mesh->boundingRadius(), std::sqrt(2.0f), 1e-5f);
    expectFrontFacesOutward(*mesh, "floor and wall");
}

TEST(RenderSection, ChecksEveryKey) {
    using nlohmann::json;
    // Gives an empty string when the record is accepted, otherwise the reader's error.
    auto problem = [](const char* text) {
        Result<RenderSettings> read = readPlainRecord<RenderSettings>(json::parse(text));
        return read ? std::string() : read.error();
    };
    EXPECT_EQ(
        problem(
            R"({"ambient": "#101010", "fog": true, "fogColor": [0, 0, 0], "fogStart": 2, "fogEnd": 20})"),
        "");
    // A lone fogStart of 60 fails on fogEnd, since the limits are compared after defaults fill the
    // gaps. The value 1e39 is a valid double but too large for a float.
    const std::pair<const char*, const char*> bad[] = {
        {R"([1])", "expected {ambient, fog, fogColor, fogStart, fogEnd}, got list"},
        {R"({"ambient": "gelap"})", "field ambient: expected a colour"},
        {R"({"fog": 1})", "field fog: expected bool"},
        {R"({"fogStart": -1})", "fogStart: expected a number >= 0"},
        {R"({"fogStart": 60})", "fogEnd: expected a number above fogStart"},
        {R"({"fogEnd": 1e39})", "field fogEnd: expected a finite float"},
        {R"({"kabut": true})", "unknown field 'kabut'"},
    };
    for (const auto& [text, part] : bad)
        EXPECT_NE(problem(text).find(part), std::string::npos) << text << ": " << problem(text);
    // Keys left out keep the defaults.
    const Result<RenderSettings> s =
        readPlainRecord<RenderSettings>(json::parse(R"({"fog": true})"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->fog);
    EXPECT_EQ(s->fogEnd, RenderSettings{}.fogEnd);
}

TEST(PngFiles, WrittenPicturesReadBackTheSame) {
    const test::TempFolder folder;
    const auto file = folder / "roundtrip.png";
    // Four RGBA pixels, row by row: pixel (0, 1) is the third, bytes 8 to 11. The last has colour
    // under zero alpha, which must survive the trip too.
    const Texture t{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0}};
    const Result<void> written = writePng(file, t);
    ASSERT_TRUE(written) << written.error();
    const Result<Texture> back = readImage(file);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->pixels, t.pixels);
    EXPECT_EQ(back->pixel(0, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 128}));
    std::filesystem::remove(file);
    const Result<Texture> gone = readImage(file);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "cannot be opened");
}

}  // namespace
}  // namespace samerti
