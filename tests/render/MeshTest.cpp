#include "engine/render/RenderMesh.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

namespace samerti {
namespace {

struct Extent {
    Vec3 min, max;
};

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
        if (length(face) < 1e-6f) continue;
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
                EXPECT_GE(dot(v.normal, v.position), -1e-4f) << name;
            }
        }
    }
    EXPECT_FALSE(primitiveMesh("bxo"));
    EXPECT_FALSE(isPrimitiveName("models/meja.obj"));
}

TEST(ObjFiles, PolygonsAreFannedAndMirroredIntoTheEngineFrame) {
    std::string error;
    const auto mesh = parseObjMesh(R"(# a unit quad facing +Z in the file's right-handed frame
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
f 1/1/1 2/2/1 3/3/1 -1/4/1
)",
                                   error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->indices.size(), 6u);
    EXPECT_EQ(mesh->vertices[1].position, (Vec3{-1, 0, 0}));
    EXPECT_EQ(mesh->vertices[3].uv, (Vec2{0, 1}));
    EXPECT_EQ(mesh->vertices[0].normal, (Vec3{0, 0, 1}));
    EXPECT_NEAR(mesh->boundingRadius(), std::sqrt(2.0f), 1e-5f);
    expectFrontFacesOutward(*mesh, "quad");
}

TEST(ObjFiles, MissingNormalsAreComputedPerFace) {
    std::string error;
    const auto mesh = parseObjMesh("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_NEAR(std::fabs(mesh->vertices[0].normal.y), 1, 1e-5f);
}

TEST(ObjFiles, MistakesNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"v 0 0 0\nv 1 0\n", "line 2: expected 3 numbers"},
        {"v 0 0 x\n", "line 1: not a number: x"},
        {"v 0 0 0\nf 1 2 3\n", "line 2: corner refers to a missing vertex: 2"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1/4 2 3\n",
         "line 4: corner refers to a missing coordinate: 1/4"},
        {"# nothing\n", "no faces"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(parseObjMesh(text, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(RenderSection, ChecksEveryKey) {
    using nlohmann::json;
    EXPECT_EQ(
        checkRenderSection(json::parse(
            R"({"ambient": "#101010", "fog": true, "fogColor": [0, 0, 0], "fogStart": 2, "fogEnd": 20})")),
        "");
    const std::pair<const char*, const char*> bad[] = {
        {R"([1])", "expected an object"},
        {R"({"ambient": "gelap"})", "ambient: expected a colour"},
        {R"({"fog": 1})", "fog: expected true or false"},
        {R"({"fogStart": -1})", "fogStart: expected a number >= 0"},
        {R"({"fogStart": 60})", "fogEnd: expected a number above fogStart"},
        {R"({"kabut": true})", "unknown key 'kabut'"},
    };
    for (const auto& [text, part] : bad)
        EXPECT_NE(checkRenderSection(json::parse(text)).find(part), std::string::npos) << text;
    const RenderSettings s = readRenderSettings(nullptr);
    EXPECT_FALSE(s.fog);
    EXPECT_EQ(readRenderSettings(&static_cast<const json&>(json::parse(R"({"fog": true})"))).fog,
              true);
}

TEST(PngFiles, WrittenPicturesReadBackTheSame) {
    const auto file = std::filesystem::temp_directory_path() / "samerti-render-roundtrip.png";
    const Texture t{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0}};
    std::string error;
    ASSERT_TRUE(writePng(file, t, error)) << error;
    const std::optional<Texture> back = readImage(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->pixels, t.pixels);
    EXPECT_EQ(back->pixel(0, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 128}));
    std::filesystem::remove(file);
    EXPECT_FALSE(readImage(file, error));
    EXPECT_EQ(error, "cannot be opened");
}

}  // namespace
}  // namespace samerti
