// Physics from scene files: components and their fields, layer masks by name, the "physics"
// section, mesh colliders from OBJ assets, and the messages of broken input.

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Mesh.h"
#include "engine/scene/Reflect.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

// Stands for a game component with a mask field (the interaction ray's interactLayers).
class Aim : public Component {
public:
    // A scene may give this as a list of layer names or as an integer of raw bits, where -1 sets
    // every layer.
    LayerMask interactLayers;
    // The quoted name is the key looked up in the scene's JSON and the one shown in error
    // messages, so the scenes and expected texts below depend on it.
    static void reflect(TypeBuilder<Aim>& t) { t.field("interactLayers", &Aim::interactLayers); }
};

// Has its own world instead of the shared fixture's, because this one needs an asset folder. Types
// and layer names are registered before a test loads a scene, since the loader resolves both by
// name.
class PhysicsSceneTest : public ::testing::Test {
protected:
    PhysicsSceneTest() {
        registerPhysicsTypes();
        Types::add<Aim>("Aim");
        Layers::setName(8, "Player");
        Layers::setName(9, "Interact");
        world.addService<Physics>();
    }
    // Layer names are set through static functions and outlive the world, so they are cleared here
    // to keep them from reaching other tests in the same process.
    ~PhysicsSceneTest() override {
        Layers::setName(8, "");
        Layers::setName(9, "");
    }

    // Must stay above world: members are built in this order and destroyed in reverse, so the
    // folder exists when its root is passed on and is still there while the world shuts down.
    test::TempFolder assets;
    World world{{.assetFolder = assets.root()}};
};

// OBJ corners count from 1. The faces are quads, which the loader has to split into triangles, and
// the second face uses the v/vt/vn form although no vt or vn lines exist, so only the first number
// of a corner may matter.
constexpr const char* kCube = R"(# a 1 m cube standing on the origin
v -0.5 0 -0.5
v 0.5 0 -0.5
v 0.5 0 0.5
v -0.5 0 0.5
v -0.5 1 -0.5
v 0.5 1 -0.5
v 0.5 1 0.5
v -0.5 1 0.5
f 1 2 3 4
f 5/1/1 8/1/1 7/1/1 6/1/1
f 1 5 6 2
f 2 6 7 3
f 3 7 8 4
f 4 8 5 1
)";

TEST_F(PhysicsSceneTest, SceneBuildsCollidersBodiesAndMasks) {
    assets.write("meshes/cube.obj", kCube);
    assets.write("scenes/level.json", R"({
      "physics": {"gravity": [0, -5, 0], "ignoreLayerCollisions": [["Player", "Interact"]]},
      "objects": [
        {"name": "Block", "position": [0, 0, 4],
         "components": [{"type": "MeshCollider", "mesh": "meshes/cube.obj"}]},
        {"name": "Crate", "position": [3, 2, 0],
         "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "center": [0, 0.1, 0]},
                        {"type": "Body", "mass": 2, "drag": 0.1}]},
        {"name": "Player", "layer": 8,
         "components": [{"type": "CharacterMover", "height": 1.8, "radius": 0.3,
                         "stepOffset": 0.25, "center": [0, 0.9, 0]},
                        {"type": "Aim", "interactLayers": ["Default", "Interact"]}]},
        {"name": "Zone", "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true},
                                        {"type": "Aim", "interactLayers": -1}]}
      ]})");
    ASSERT_TRUE(world.scenes().loadNow("level"));
    Physics& physics = world.service<Physics>();
    EXPECT_EQ(physics.gravity(), (Vec3{0, -5, 0}));
    EXPECT_FALSE(physics.layersCollide(8, 9));
    EXPECT_TRUE(physics.layersCollide(8, 0));

    SceneObject* player = world.find("Player");
    // Default is layer 0 and Interact was named as layer 9 by the fixture, so the two names become
    // bits 0 and 9.
    EXPECT_EQ(player->get<Aim>().interactLayers, LayerMask::of(0) | LayerMask::of(9));
    EXPECT_EQ(world.find("Zone")->get<Aim>().interactLayers, LayerMask::all());
    const CharacterMover& mover = player->get<CharacterMover>();
    EXPECT_FLOAT_EQ(mover.height(), 1.8f);
    EXPECT_FLOAT_EQ(mover.radius(), 0.3f);

    // The OBJ is mirrored on X like the renderer's meshes; a cube is the same either way.
    auto hit =
        physics.rayCast({0, 0.5f, 0}, {0, 0, 1}, 10, LayerMask::of(0), QueryTriggers::Ignore);
    // The ray starts inside the Zone sphere and the player's capsule; ignoring triggers and
    // masking to layer 0 rule both out. The cube stands at z = 4 and is 1 m deep, so its face is
    // at 3.5.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Block");
    EXPECT_NEAR(hit->distance, 3.5f, 1e-4f);

    SceneObject* crate = world.find("Crate");
    EXPECT_FLOAT_EQ(crate->get<Body>().mass, 2.0f);
    for (int i = 0; i < 10; ++i) world.runFrame(0.02f);
    // Without drag the speed would be 0.2 * 5 = 1 m/s downwards. The bounds are wide enough for
    // drag, yet would fail under the usual 9.81, which gives almost 2.
    EXPECT_LT(crate->get<Body>().velocity().y, -0.5f);
    EXPECT_GT(crate->get<Body>().velocity().y, -1.1f);  // 0.2 s at 5 m/s^2, slowed by drag
}

TEST_F(PhysicsSceneTest, ObjFilesAreMirroredOnXWithFacesStillFacingOut) {
    // A face whose normal in the file is +X.
    auto mesh = parseObjTriangles("v 0.5 0 0\nv 0.5 1 0\nv 0.5 0 1\nf 1 2 3\n");
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->vertices[0], (Vec3{-0.5f, 0, 0}));
    // Negating x alone would not turn this face: its edges (0, 1, 0) and (0, 0, 1) have no x part,
    // so their cross product would stay +X. The corner order has to be reversed as well.
    const Vec3 a = mesh->vertices[mesh->indices[0]], b = mesh->vertices[mesh->indices[1]],
               c = mesh->vertices[mesh->indices[2]];
    // Mirrored, it lies at x = -0.5 and must face -X: still away from the origin.
    EXPECT_LT(normalized(cross(b - a, c - a)).x, -0.99f);
}

// A null text means that the file is not written at all, which gives the missing-file case.
struct BadMeshCase {
    const char* name;
    const char* text;
    const char* reason;
};

class BadMeshTest : public PhysicsSceneTest, public ::testing::WithParamInterface<BadMeshCase> {};

TEST_P(BadMeshTest, SceneWithABadMeshDoesNotLoadAndSaysWhy) {
    const BadMeshCase& c = GetParam();
    if (c.text) assets.write("meshes/bad.obj", c.text);
    assets.write("scenes/level.json", R"({"objects": [{"name": "Wall",
        "components": [{"type": "MeshCollider", "mesh": "meshes/bad.obj"}]}]})");
    // Created before the load so that it catches the messages logged during it.
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("level"));
    EXPECT_TRUE(log.contains("meshes/bad.obj", LogLevel::Error));
    EXPECT_TRUE(log.contains(c.reason, LogLevel::Error)) << log.lines().back().text;
    // A failed load must not leave the objects of the scene behind in the world.
    EXPECT_EQ(world.find("Wall"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, BadMeshTest,
    ::testing::Values(BadMeshCase{"Missing", nullptr, "no such file"},
                      BadMeshCase{"NoFaces", "v 0 0 0\nv 1 0 0\n", "no faces"},
                      BadMeshCase{"NotANumber", "v 0 0 0\nv 1 zero 0\nv 0 0 1\nf 1 2 3\n",
                                  "line 2: not a number: zero"},
                      BadMeshCase{"MissingVertex", "v 0 0 0\nv 1 0 0\nf 1 2 7\n",
                                  "line 3: corner refers to a missing vertex: 7"}),
    [](const ::testing::TestParamInfo<BadMeshCase>& info) { return std::string(info.param.name); });

struct BadSceneCase {
    const char* name;
    const char* scene;
    const char* message;
};

class BadPhysicsSceneTest : public PhysicsSceneTest,
                            public ::testing::WithParamInterface<BadSceneCase> {};

// Each scene holds one mistake. The load must fail, and the logged error must contain the expected
// text, which may be just a part of the whole message.
TEST_P(BadPhysicsSceneTest, MistakeIsNamed) {
    const BadSceneCase& c = GetParam();
    assets.write("scenes/level.json", c.scene);
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("level"));
    EXPECT_TRUE(log.contains(c.message, LogLevel::Error)) << log.lines().back().text;
}

// The bracketed numbers in a message count from 0: first the pair, then the place in it, so [0][1]
// is the second layer of the first pair. The value 4294967296 is 2^32, which would wrap to the
// valid layer 0 if cut to 32 bits; the range check must see it whole, and the message must show it
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BadPhysicsSceneTest,
    ::testing::Values(
        BadSceneCase{
            "UnknownLayerInMask",
            R"({"objects": [{"name": "Eye", "components": [{"type": "Aim", "interactLayers": ["Default", "Hantu"]}]}]})",
            "object Eye, component Aim: field interactLayers: unknown layer 'Hantu'"},
        BadSceneCase{
            "MaskOfWrongKind",
            R"({"objects": [{"name": "Eye", "components": [{"type": "Aim", "interactLayers": 1.5}]}]})",
            "expected a layer mask"},
        BadSceneCase{"BadGravity", R"({"physics": {"gravity": [0, -9.81]}, "objects": []})",
                     "section physics: field gravity: expected [x, y, z]"},
        BadSceneCase{
            "UnknownLayerPair",
            R"({"physics": {"ignoreLayerCollisions": [["Player", "Hantu"]]}, "objects": []})",
            "field ignoreLayerCollisions[0][1]: unknown layer 'Hantu'"},
        BadSceneCase{
            "LayerPairOfThree",
            R"({"physics": {"ignoreLayerCollisions": [["Player", "Default", 3]]}, "objects": []})",
            "section physics: field ignoreLayerCollisions[0]: expected a pair"},
        BadSceneCase{
            "LayerNumberOutOfRange",
            R"({"physics": {"ignoreLayerCollisions": [["Player", 4294967296]]}, "objects": []})",
            "field ignoreLayerCollisions[0][1]: expected int from 0 to 31, got 4294967296"},
        BadSceneCase{"UnknownSetting", R"({"physics": {"gravitasi": 1}, "objects": []})",
                     "unknown field 'gravitasi' (known: gravity, ignoreLayerCollisions)"}),
    [](const ::testing::TestParamInfo<BadSceneCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace samerti
