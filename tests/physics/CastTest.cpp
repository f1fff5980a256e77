// Ray casts, sphere casts and overlaps: masks, nearest hits, triggers, what contains the origin,
// colliders that moved, mesh colliders, and the static geometry handed to navigation.

#include <optional>
#include <string>

#include "tests/physics/PhysicsFixture.h"

namespace samerti {
namespace {

class CastTest : public PhysicsFixture {};

struct MaskCase {
    const char* name;
    LayerMask mask;
    QueryTriggers triggers;
    const char* expected;  // nearest object hit, or "" for none
    float distance;
};

class RayMaskTest : public CastTest, public ::testing::WithParamInterface<MaskCase> {};

// Along +Z from the origin: a trigger at 2, a box on "Ignore Raycast" at 4, one on layer 8 at 6
// and one on Default at 8 (each 1 m deep).
TEST_P(RayMaskTest, NearestHitOnTheMaskedLayers) {
    const MaskCase& c = GetParam();
    trigger("grab", {0, 0, 2.5f}, {1, 1, 1});
    box("ignored", {0, 0, 4.5f}, {1, 1, 1}, Layers::kIgnoreRaycast);
    box("eight", {0, 0, 6.5f}, {1, 1, 1}, 8);
    box("wall", {0, 0, 8.5f}, {1, 1, 1});
    step();
    std::optional<RayHit> hit = physics.rayCast({0, 0, 0}, {0, 0, 1}, 20, c.mask, c.triggers);
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.expected);
    EXPECT_EQ(&hit->collider->object(), hit->object);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(
        MaskCase{"DefaultMaskHitsTriggers", LayerMask::defaultRaycast(), QueryTriggers::Hit, "grab", 2},
        MaskCase{"DefaultMaskSkipsIgnoreRaycast", LayerMask::defaultRaycast(), QueryTriggers::Ignore,
                 "eight", 6},
        MaskCase{"EveryLayer", LayerMask::all(), QueryTriggers::Ignore, "ignored", 4},
        MaskCase{"OneLayer", LayerMask::of(0), QueryTriggers::Ignore, "wall", 8},
        MaskCase{"NoLayer", LayerMask::none(), QueryTriggers::Hit, "", 0},
        MaskCase{"LayerWithNothingOnIt", LayerMask::of(12), QueryTriggers::Hit, "", 0}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST_F(CastTest, RayTooShortHitsNothingAndAllHitsComeNearestFirst) {
    box("near", {0, 0, 3}, {1, 1, 1});
    box("far", {0, 0, 6}, {1, 1, 1});
    step();
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 2.4f));
    const auto all = physics.rayCastAll({0, 0, 0}, {0, 0, 2}, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object->name(), "near");
    EXPECT_EQ(all[1].object->name(), "far");
    EXPECT_NEAR(all[1].distance, 5.5f, 1e-3f);
}

TEST_F(CastTest, RayHitsTheColliderOfABodyNotJustTheBody) {
    SceneObject& crate = world.create("crate");
    crate.transform().setPosition({0, 0, 5});
    crate.add<SphereCollider>().center = {0, 2, 0};
    auto& box = crate.add<BoxCollider>();
    crate.add<Body>().useGravity = false;
    step();
    auto hit = physics.rayCast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &box);
    EXPECT_EQ(hit->collider->attachedBody(), crate.tryGet<Body>());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(CastTest, RayFromInsideAColliderPassesThroughIt) {
    // The enemy's sight ray starts inside its own body and must reach the player.
    SceneObject& enemy = world.create("enemy");
    enemy.add<CapsuleCollider>();
    box("player", {0, 0, 5}, {1, 2, 1});
    step();
    auto hit = physics.rayCast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "player");
    (void)enemy;
}

TEST_F(CastTest, RotatedAndMovedCollidersAreSeenWhereTheyStand) {
    SceneObject& door = box("door", {0, 0, 5}, {2, 2, 0.1f});
    door.transform().setEulerAngles({0, 45, 0});
    step();
    auto hit = physics.rayCast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(std::abs(hit->normal.x), std::sqrt(0.5f), 1e-3f);  // faces along the diagonal
    door.transform().setPosition({10, 0, 5});
    EXPECT_TRUE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));  // not taken in yet
    physics.syncTransforms();
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));
    // A child moves with its parent.
    SceneObject& hinge = world.create("hinge");
    door.transform().setParent(&hinge.transform(), false);
    door.transform().setLocalPosition({0, 0, 5});
    step();
    EXPECT_TRUE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));
    hinge.transform().setPosition({0, 0, 20});
    step();
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));
}

TEST_F(CastTest, HeadroomSphereCastIgnoresWhatItStartsInAndFindsTheCeiling) {
    // The crouch check: a sphere starting at the capsule's bottom, cast up.
    floor();
    box("ceiling", {0, 2.5f, 0}, {4, 1, 4}, 8);  // underside at 2
    CharacterMover& m = mover({0, 0, 0});
    step();
    const Vec3 bottom = m.transform().position() + m.centre() - Vec3{0, m.height() / 2, 0};
    auto hit = physics.sphereCast(bottom, m.radius(), {0, 1, 0}, 10, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ceiling");
    EXPECT_NEAR(hit->distance, 1.5f, 0.01f);  // centre travels until the top touches
    EXPECT_NEAR(hit->point.y, 2.0f, 0.01f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 0.01f);
    EXPECT_FALSE(physics.sphereCast(bottom, m.radius(), {0, 1, 0}, 10, LayerMask::of(0)));
}

TEST_F(CastTest, OverlapSphereListsWhatItTouches) {
    box("a", {1, 0, 0}, {1, 1, 1});
    box("b", {-1.2f, 0, 0}, {1, 1, 1}, 8);
    box("far", {5, 0, 0}, {1, 1, 1});
    trigger("zone", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    step();
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 0.8f)),
              (std::vector<std::string>{"a", "b", "zone"}));
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 0.8f, LayerMask::of(0), QueryTriggers::Ignore)),
              (std::vector<std::string>{"a"}));
}

TEST_F(CastTest, MeshColliderFromCodeIsHitAndHandedToNavigation) {
    SceneObject& ground = world.create("ground");
    ground.transform().setPosition({0, 1, 0});
    auto& mesh = ground.add<MeshCollider>();
    mesh.setTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    box("crate", {0, 3, 0}, {1, 1, 1}).add<Body>();
    box("wall", {0, 3, 3}, {1, 1, 1}, 8);
    step();
    auto hit = physics.rayCast({2, 5, 2}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ground");
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);

    std::vector<Vec3> vertices;
    std::vector<int> indices;
    physics.collectStaticGeometry(vertices, indices, LayerMask::all().bits);
    EXPECT_EQ(indices.size(), (2 + 12) * 3u);  // the mesh and the wall; the crate falls
    for (int i : indices) ASSERT_LT(size_t(i), vertices.size());
    vertices.clear();
    indices.clear();
    physics.collectStaticGeometry(vertices, indices, LayerMask::of(0).bits);
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ(vertices[size_t(indices[0])], (Vec3{-5, 1, -5}));
}

// The navigation surface is built when a scene has just loaded, before any physics step.
TEST_F(CastTest, StaticGeometryIncludesCollidersAddedSinceTheLastStep) {
    SceneObject& ground = world.create("ground");
    ground.add<MeshCollider>().setTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}}, {0, 1, 2});
    box("wall", {0, 1, 3}, {1, 1, 1});
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    physics.collectStaticGeometry(vertices, indices, LayerMask::all().bits);
    EXPECT_EQ(indices.size(), (1 + 12) * 3u);
}

}  // namespace
}  // namespace samerti
