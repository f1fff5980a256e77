// The build's asset folder as the engine reads it: the meshes, textures and sounds the build
// generates (tools/meshgen, tools/texgen, tools/soundgen) and the clips and controllers authored
// in assets/. What level authors place by name must exist, load, stand the right size on the
// ground, close over, tile and loop.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/Clip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/mesh/ObjFile.h"
#include "engine/render/RenderMesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Scenario.h"

namespace samerti {
namespace {

namespace fs = std::filesystem;

fs::path assetFolder() {
    const char* env = std::getenv("SAMERTI_ASSETS");
    return env ? fs::path(env) : fs::path(SAMERTI_BINARY_DIR) / "bin/assets";
}

// Asset paths ("meshes/orang.obj") of the files under `folder` with this extension.
std::vector<std::string> filesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> found;
    const fs::path root = assetFolder();
    for (const auto& e : fs::recursive_directory_iterator(root / folder))
        if (e.is_regular_file() && e.path().extension() == extension)
            found.push_back(e.path().lexically_relative(root).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

// ---- Meshes ---------------------------------------------------------------------------------

struct Extent {
    Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    void add(Vec3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

// Six times the volume a closed surface encloses: positive when its faces turn the way the
// engine's own primitives do (outward), negative when they face in.
double signedVolume(const std::vector<Vec3>& points,
                    const std::vector<std::array<std::uint32_t, 3>>& tris) {
    double v = 0;
    for (const auto& t : tris) v += dot(points[t[0]], cross(points[t[1]], points[t[2]]));
    return v;
}

TEST(GeneratedMeshes, LoadCloseOverAndFaceOutward) {
    const RenderMesh box = *primitiveMesh("box");
    std::vector<Vec3> boxPoints;
    std::vector<std::array<std::uint32_t, 3>> boxTris;
    for (const RenderVertex& v : box.vertices) boxPoints.push_back(v.position);
    for (size_t i = 0; i + 2 < box.indices.size(); i += 3)
        boxTris.push_back({box.indices[i], box.indices[i + 1], box.indices[i + 2]});
    const double outward = signedVolume(boxPoints, boxTris);
    ASSERT_GT(std::abs(outward), 0);

    const std::vector<std::string> meshes = filesIn("meshes", ".obj");
    ASSERT_FALSE(meshes.empty());
    for (const std::string& path : meshes) {
        SCOPED_TRACE(path);
        const Result<ObjFile> file = readObjFile(assetFolder() / path);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE(loadObjMesh(assetFolder() / path)) << "the renderer's loader refuses it";

        // Every corner brings its own normal and texture coordinate, and the normals lean the
        // way the triangle turns.
        std::vector<std::array<std::uint32_t, 3>> tris;
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (const ObjTriangle& t : file->triangles) {
            Vec3 normals{};
            for (const ObjCorner& c : t.corners) {
                ASSERT_NE(c.normal, ObjCorner::kNone) << "face " << t.face << " without normals";
                ASSERT_NE(c.uv, ObjCorner::kNone) << "face " << t.face << " without uvs";
                normals += file->normals[c.normal];
                const Vec2 uv = file->uvs[c.uv];
                ASSERT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y)) << "face " << t.face;
            }
            const Vec3 a = file->positions[t.corners[0].position],
                       b = file->positions[t.corners[1].position],
                       c = file->positions[t.corners[2].position];
            const Vec3 face = cross(b - a, c - a);
            if (length(face) > 1e-7f) {
                EXPECT_GT(dot(face, normals), 0)
                    << "face " << t.face << " turns against its normals";
            }
            const std::array<std::uint32_t, 3> p{t.corners[0].position, t.corners[1].position,
                                                 t.corners[2].position};
            tris.push_back(p);
            for (int k = 0; k < 3; ++k) ++edges[{p[k], p[(k + 1) % 3]}];
        }
        // Closed: every edge is walked once each way, so no hole shows the inside.
        int open = 0;
        for (const auto& [edge, count] : edges) {
            auto back = edges.find({edge.second, edge.first});
            if (back == edges.end() || back->second != count) ++open;
        }
        EXPECT_EQ(open, 0) << "edges without their twin";
        EXPECT_GT(signedVolume(file->positions, tris) * outward, 0) << "faces turn inward";
    }
}

// Sizes in metres of what the forest places, and where it stands: a figure whose feet are not
// at y 0 floats or sinks wherever it is placed.
TEST(GeneratedMeshes, StandOnTheGroundAtTheirSizes) {
    struct Size {
        const char* name;
        float lowest, highestMin, highestMax;  // y range: bottom, and top between the two
        float across;                          // the widest horizontal extent, at most
    };
    const Size sizes[] = {
        {"cewek", 0, 1.5f, 1.6f, 0.7f},      {"orang", 0, 1.65f, 1.8f, 0.7f},
        {"kuntil", 0, 1.7f, 1.9f, 1.0f},     {"pocong", 0, 1.75f, 1.85f, 0.6f},
        {"sandra", 0, 1.4f, 1.6f, 0.7f},     {"pohon-batang", 0, 6.8f, 7.2f, 4.5f},
        {"semak", 0, 0.8f, 1.2f, 1.8f},      {"nisan", 0, 0.4f, 0.8f, 2.2f},
        {"alquran", 0, 0.03f, 0.06f, 0.27f}, {"rel", 0, 0.25f, 0.35f, 4.01f},
        {"batu", 0, 0.3f, 0.7f, 0.9f},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        const Result<ObjFile> file =
            readObjFile(assetFolder() / (std::string("meshes/") + s.name + ".obj"));
        ASSERT_TRUE(file) << file.error();
        Extent e;
        for (Vec3 p : file->positions) e.add(p);
        EXPECT_NEAR(e.min.y, s.lowest, 0.02f);
        EXPECT_GE(e.max.y, s.highestMin);
        EXPECT_LE(e.max.y, s.highestMax);
        EXPECT_LE(std::max(e.max.x - e.min.x, e.max.z - e.min.z), s.across);
    }

    // The crown sits on the trunk from about 3.5 m up; railway pieces join end to end.
    const Result<ObjFile> crown = readObjFile(assetFolder() / "meshes/pohon-daun.obj");
    ASSERT_TRUE(crown);
    Extent c;
    for (Vec3 p : crown->positions) c.add(p);
    EXPECT_NEAR(c.min.y, 3.6f, 0.3f);
    EXPECT_LT(c.max.y, 9.0f);
    const Result<ObjFile> rail = readObjFile(assetFolder() / "meshes/rel.obj");
    ASSERT_TRUE(rail);
    Extent r;
    for (Vec3 p : rail->positions) r.add(p);
    EXPECT_NEAR(r.min.z, -2, 1e-3f);
    EXPECT_NEAR(r.max.z, 2, 1e-3f);
}

// The figures of several colours take them from textures/figur.png: a part pointing off the
// palette's drawn cells (a cell renamed in one tool and not the other) shows in the filler grey.
TEST(GeneratedMeshes, FiguresTakeTheirColoursFromDrawnCellsOfThePalette) {
    const Result<Texture> palette = readImage(assetFolder() / "textures/figur.png");
    ASSERT_TRUE(palette) << palette.error();
    for (const char* name : {"orang", "kuntil", "sandra", "nisan", "alquran", "rel"}) {
        SCOPED_TRACE(name);
        const Result<ObjFile> file =
            readObjFile(assetFolder() / (std::string("meshes/") + name + ".obj"));
        ASSERT_TRUE(file) << file.error();
        std::set<std::pair<int, int>> filler;
        for (const Vec2 uv : file->uvs) {
            ASSERT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv;
            const int x = std::min(palette->width - 1, int(uv.x * palette->width));
            const int y = std::min(palette->height - 1, int(uv.y * palette->height));
            const auto px = palette->pixel(x, y);
            if (px[0] == 60 && px[1] == 60 && px[2] == 60) filler.insert({x, y});
        }
        EXPECT_TRUE(filler.empty()) << filler.size() << " texture coordinates on the filler";
    }
}

// ---- Textures -------------------------------------------------------------------------------

// How much neighbouring columns (or rows) differ on average, and how much the last differs from
// the first: a texture that tiles shows no more of a step at its wrap than inside it.
std::pair<double, double> stepInsideAndAtWrap(const Texture& t, bool columns) {
    const int n = columns ? t.width : t.height, m = columns ? t.height : t.width;
    auto at = [&](int i, int j) { return columns ? t.pixel(i, j) : t.pixel(j, i); };
    auto step = [&](int a, int b) {
        double sum = 0;
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < 3; ++k) sum += std::abs(int(at(a, j)[k]) - int(at(b, j)[k]));
        return sum / m;
    };
    double inside = 0;
    for (int i = 0; i + 1 < n; ++i) inside += step(i, i + 1);
    return {inside / (n - 1), step(n - 1, 0)};
}

TEST(GeneratedTextures, LoadAndTheForestsTile) {
    const std::vector<std::string> textures = filesIn("textures", ".png");
    ASSERT_FALSE(textures.empty());
    for (const std::string& path : textures) {
        const Result<Texture> t = readImage(assetFolder() / path);
        EXPECT_TRUE(t) << path << ": " << t.error();
    }
    for (const char* name : {"tanah-hutan", "jalan-setapak", "kulit-kayu", "daun", "nisan",
                             "kain-putih", "papan-lapuk", "kerikil"}) {
        SCOPED_TRACE(name);
        const Result<Texture> t =
            readImage(assetFolder() / (std::string("textures/") + name + ".png"));
        ASSERT_TRUE(t) << t.error();
        for (bool columns : {true, false}) {
            const auto [inside, wrap] = stepInsideAndAtWrap(*t, columns);
            EXPECT_LT(wrap, 2.5 * inside + 6)
                << (columns ? "left and right edges" : "top and bottom") << " do not meet";
        }
    }
}

// ---- Sounds ---------------------------------------------------------------------------------

// Bits per sample of a WAV file's "fmt " chunk, or 0.
int wavBits(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> head(4096);
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    for (size_t i = 12; i + 24 <= head.size();) {
        const std::string id(head.data() + i, 4);
        const std::uint32_t size = std::uint8_t(head[i + 4]) | std::uint8_t(head[i + 5]) << 8 |
                                   std::uint8_t(head[i + 6]) << 16 |
                                   std::uint32_t(std::uint8_t(head[i + 7])) << 24;
        if (id == "fmt ") return std::uint8_t(head[i + 22]) | std::uint8_t(head[i + 23]) << 8;
        i += 8 + size + (size & 1);
    }
    return 0;
}

TEST(GeneratedSounds, DecodeAsTheAudioServicePlaysThem) {
    for (const std::string& path : filesIn("sounds", ".wav")) {
        const auto clip = decodeAudioFile(assetFolder() / path);
        EXPECT_TRUE(clip) << path << ": " << clip.error();
    }
    struct Made {
        const char* path;
        bool loops;
    };
    const Made made[] = {
        {"rumah/suasana", true},      {"rumah/bahaya", true},          {"rumah/jantung", false},
        {"rumah/jeritan", false},     {"rumah/pintu-berderit", false}, {"suara/tolong", false},
        {"suara/siapa", false},       {"suara/keluar", false},         {"suara/pintu", false},
        {"hutan/suasana", true},      {"hutan/musik", true},           {"hutan/kereta", false},
        {"hutan/langkah-1", false},   {"hutan/langkah-2", false},      {"hutan/langkah-3", false},
        {"percakapan/ketik", false},  {"kuntil/tertawa", false},       {"pocong/jerit", false},
        {"orang/tombol-mata", false}, {"orang/mata-terbuka", false},   {"suara/cewek-hutan", false},
        {"suara/cewek-tamat", false},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.path);
        const fs::path file = assetFolder() / (std::string("sounds/") + m.path + ".wav");
        const auto clip = decodeAudioFile(file);
        ASSERT_TRUE(clip) << clip.error();
        const AudioClip& c = **clip;
        EXPECT_EQ(c.sampleRate(), 22050);
        EXPECT_EQ(c.channels(), 1);
        EXPECT_EQ(wavBits(file), 16);
        float peak = 0;
        for (float s : c.data()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << "all but silent";
        EXPECT_GT(c.length(), 0.02);
        if (m.loops) {
            // A loop that jumps at its seam clicks every time round.
            EXPECT_LT(std::abs(c.data().back() - c.data().front()), 0.05f);
        }
    }
}

// ---- Clips and controllers ----------------------------------------------------------------

TEST(AuthoredAnimation, EveryClipAndControllerLoads) {
    Assets assets(assetFolder());
    registerClipLoader(assets);
    registerAnimControllerLoader(assets);
    for (const std::string& path : filesIn("clips", ".json")) {
        const auto clip = assets.load<Clip>(path);
        EXPECT_TRUE(clip) << clip.error();
    }
    for (const std::string& path : filesIn("controllers", ".json")) {
        const auto controller = assets.load<AnimController>(path);
        EXPECT_TRUE(controller) << controller.error();
    }
    // The man's two states each move him.
    const auto man = assets.load<AnimController>("controllers/orang.json");
    ASSERT_TRUE(man) << man.error();
    for (const char* state : {"idle", "bukabatin"}) {
        const int i = (*man)->findState(state);
        ASSERT_GE(i, 0) << state;
        ASSERT_TRUE((*man)->states[size_t(i)].clip) << state << " has no clip";
        EXPECT_FALSE((*man)->states[size_t(i)].clip->tracks.empty()) << state;
    }
    EXPECT_EQ((*man)->defaultState, (*man)->findState("idle"));
}

// The figures' clips on figures built as the level authors' notes describe them (README.md):
// each clip leaves "Badan" where the next one expects it, so a switch of state or clip neither
// sinks, lifts nor leaves the figure leaning.
TEST(AuthoredAnimation, FiguresMoveAndComeBackToRestBetweenTheirClips) {
    test::ScenarioOptions options;
    options.scene = "tests/scenes/figur.json";
    test::Scenario s(options);
    auto badan = [&](const char* figure) -> Transform& {
        Transform* t = s.find(figure).transform().find("Badan");
        EXPECT_NE(t, nullptr) << figure;
        return *t;
    };
    auto leaning = [](const Transform& t) {  // degrees away from upright
        return angle(t.localRotation(), Quat::identity());
    };

    // The pocong rises out of the ground to stand at its rest.
    s.frame();
    EXPECT_LT(badan("Pocong").localPosition().y, 0.0f);
    // The man stands still until his inner-eye state, where he bows in prayer.
    s.seconds(1.0f);
    EXPECT_LT(leaning(badan("Orang")), 1.0f);
    EXPECT_GT(leaning(badan("Sulis")), 2.0f) << "bound, she struggles";
    AnimStateMachine& man = s.get<AnimStateMachine>("Orang");
    ASSERT_TRUE(man.play("bukabatin"));
    s.seconds(1.0f);
    EXPECT_GT(leaning(badan("Orang")), 5.0f);

    ASSERT_TRUE(man.play("idle"));
    ASSERT_TRUE(s.get<ClipPlayer>("Sulis").play("idle"));
    s.frame();
    EXPECT_LT(leaning(badan("Orang")), 1.0f);
    EXPECT_TRUE(approximatelyEqual(badan("Orang").localPosition(), Vec3{0, 0, 0}, 0.01f));
    EXPECT_LT(leaning(badan("Sulis")), 1.5f);
    EXPECT_TRUE(approximatelyEqual(badan("Sulis").localPosition(), Vec3{0, 1, 0}, 0.02f));
    EXPECT_TRUE(approximatelyEqual(badan("Pocong").localPosition(), Vec3{0, 1, 0}, 1e-3f));
    EXPECT_LT(leaning(badan("Pocong")), 0.1f);
}

}  // namespace
}  // namespace samerti
