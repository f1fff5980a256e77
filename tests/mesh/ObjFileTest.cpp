// The shared OBJ reader: what the engine's frame makes of a file, the corner forms, what a
// surface-only read skips, and the line-numbered messages of broken files.

#include "engine/mesh/ObjFile.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace samerti {

// Failure messages that show which corner came out.
std::ostream& operator<<(std::ostream& out, const ObjCorner& c) {
    return out << "{" << c.position << ", " << c.uv << ", " << c.normal << "}";
}

namespace {

constexpr std::uint32_t kNone = ObjCorner::kNone;

Vec3 faceNormal(const ObjFile& file, const ObjTriangle& t) {
    const Vec3 a = file.positions[t.corners[0].position], b = file.positions[t.corners[1].position],
               c = file.positions[t.corners[2].position];
    return normalized(cross(b - a, c - a));
}

// A unit quad facing +Z in the file's right-handed frame, then a triangle facing +X.
constexpr const char* kQuadAndTriangle = R"(# quad
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 2
f 1/1/1 2/2/1 3/3/1 -1/4/1
v 0.5 0 0
v 0.5 1 0
v 0.5 0 1
f -3 -2 -1
)";

TEST(ObjFile, MirrorsOnXAndFansSoFacesStillFaceOutward) {
    const Result<ObjFile> file = parseObj(kQuadAndTriangle);
    ASSERT_TRUE(file) << file.error();
    ASSERT_EQ(file->positions.size(), 7u);
    EXPECT_EQ(file->positions[1], (Vec3{-1, 0, 0}));
    EXPECT_EQ(file->uvs[2], (Vec2{1, 1}));
    EXPECT_EQ(file->normals[0], (Vec3{0, 0, 1}));  // made unit length

    ASSERT_EQ(file->triangles.size(), 3u);
    const ObjTriangle& first = file->triangles[0];
    const ObjTriangle& second = file->triangles[1];
    EXPECT_EQ(first.corners[0], (ObjCorner{0, 0, 0}));
    EXPECT_EQ(first.corners[1], (ObjCorner{2, 2, 0}));
    EXPECT_EQ(first.corners[2], (ObjCorner{1, 1, 0}));
    // The documented fan: the same first corner, the last corner is the previous middle one.
    EXPECT_EQ(second.corners[0], first.corners[0]);
    EXPECT_EQ(second.corners[1], (ObjCorner{3, 3, 0}));
    EXPECT_EQ(second.corners[2], first.corners[1]);
    EXPECT_EQ(first.face, 0u);
    EXPECT_EQ(second.face, 0u);

    // Negative indices count back from the last vertex read before the face.
    const ObjTriangle& third = file->triangles[2];
    EXPECT_EQ(third.face, 1u);
    EXPECT_EQ(third.corners[0], (ObjCorner{4, kNone, kNone}));
    EXPECT_EQ(third.corners[1], (ObjCorner{6, kNone, kNone}));

    // Front faces agree with the file's normal mirrored: the quad still faces +Z, and the
    // triangle, mirrored to x = -0.5, faces -X: away from the origin, as it did in the file.
    EXPECT_GT(dot(faceNormal(*file, first), file->normals[0]), 0.99f);
    EXPECT_GT(dot(faceNormal(*file, second), file->normals[0]), 0.99f);
    EXPECT_LT(faceNormal(*file, third).x, -0.99f);
}

TEST(ObjFile, ReadsEveryCornerForm) {
    const std::pair<const char*, ObjCorner> cases[] = {
        {"2", {1, kNone, kNone}}, {"2/3", {1, 2, kNone}},  {"2//1", {1, kNone, 0}},
        {"2/3/1", {1, 2, 0}},     {"-2/-1/-1", {1, 2, 0}},
    };
    for (const auto& [corner, want] : cases) {
        const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf " +
                                 std::string(corner) + " 1 3\n";
        const Result<ObjFile> file = parseObj(text);
        ASSERT_TRUE(file) << corner << ": " << file.error();
        EXPECT_EQ(file->triangles[0].corners[0], want) << corner;
    }
}

TEST(ObjFile, PositionsOnlySkipsCoordinatesUnchecked) {
    const Result<ObjFile> file = parseObj(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt x\nvn 0 0\nf 1/7/9 2/x 3//5\n", ObjContent::Positions);
    ASSERT_TRUE(file) << file.error();
    EXPECT_TRUE(file->uvs.empty());
    EXPECT_TRUE(file->normals.empty());
    ASSERT_EQ(file->triangles.size(), 1u);
    EXPECT_EQ(file->triangles[0].corners[0], (ObjCorner{0, kNone, kNone}));

    // The positions are still held to the same rules.
    const Result<ObjFile> bad =
        parseObj("v 0 0 0\nv 1 0 0\nf 1/1 2/1 3/1\n", ObjContent::Positions);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "line 3: corner refers to a missing vertex: 3/1");
}

TEST(ObjFile, MistakesNameTheLineAndWhatIsWrong) {
    constexpr const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    const std::pair<std::string, const char*> cases[] = {
        {"v 0 0 0\nv 1 0\n", "line 2: a vertex needs three numbers"},
        {"v 0 0 x\n", "line 1: not a number: x"},
        {"vt 0.5\n", "line 1: a texture coordinate needs two numbers"},
        {"vn 0 1\n", "line 1: a normal needs three numbers"},
        {"vn 0 1 y\n", "line 1: not a number: y"},
        {"# a comment\n\r\nv 0 0 0\nf 1 2 3\n", "line 4: corner refers to a missing vertex: 2"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {std::string(kTriangle) + "f 1/4 2 3\n",
         "line 4: corner refers to a missing texture coordinate: 1/4"},
        {std::string(kTriangle) + "vn 0 0 1\nf 1//2 2 3\n",
         "line 5: corner refers to a missing normal: 1//2"},
        {std::string(kTriangle) + "f 0 2 3\n", "line 4: bad corner: 0"},
        {std::string(kTriangle) + "f 1 dua 3\n", "line 4: bad corner: dua"},
        {std::string(kTriangle) + "f 1 2 /3\n", "line 4: bad corner: /3"},
        {std::string(kTriangle) + "f 1 2 3/1/1/1\n", "line 4: bad corner: 3/1/1/1"},
        {"# nothing\nv 0 0 0\n", "no faces"},
        {"", "no faces"},
    };
    for (const auto& [text, message] : cases) {
        const Result<ObjFile> file = parseObj(text);
        ASSERT_FALSE(file) << text;
        EXPECT_EQ(file.error(), message) << text;
    }
}

TEST(ObjFile, ReadsAFileOrSaysItCannotBeOpened) {
    test::TempFolder folder;
    folder.write("meshes/tri.obj", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n");
    const Result<ObjFile> file = readObjFile(folder.root() / "meshes/tri.obj");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->triangles.size(), 1u);

    const Result<ObjFile> none = readObjFile(folder.root() / "meshes/none.obj");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "cannot be opened");
}

}  // namespace
}  // namespace samerti
