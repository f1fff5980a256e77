// Ray casts, sphere casts and overlaps: masks, nearest hits, triggers, what contains the origin,
// colliders that moved, mesh colliders, and the static geometry handed to navigation.

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "tests/physics/PhysicsFixture.h"

namespace samerti {
namespace {

// Builds small scenes with the fixture's helpers and compares what the physics queries report with
// distances, points and normals worked out by hand. Tests usually place colliders, run step() so
// the physics world has them, then query. Box sizes are full extents, so a box 1 m deep centred at
// z = 5 has its near face at 4.5. The randomised mesh test has no hand-made answers: it reads the
// triangles back through collectStaticGeometry and searches them all for the nearest crossing,
// which the ray cast must match.
class CastTest : public PhysicsFixture {};

// One row of the mask table. When no hit is expected the test returns before reading distance, so
// the 0 in those rows is not compared with anything.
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
    // Each centre lies half a depth behind the distance the table expects: 2.5 - 0.5 = 2 here,
    // then 4, 6 and 8 for the boxes.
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
    // ASSERT ends the test when nothing was hit; the lines below dereference the optional.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.expected);
    EXPECT_EQ(&hit->collider->object(), hit->object);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

// The scene stays the same and each row strips away nearer candidates. Ignoring triggers drops the
// one at 2 and the default mask drops the box at 4, which leaves 6; the full mask brings 4 back;
// layer 0 alone leaves 8. The two rows without a hit still allow triggers, so it is the mask by
// itself that must reject the trigger box.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(MaskCase{"DefaultMaskHitsTriggers", LayerMask::defaultRaycast(),
                               QueryTriggers::Hit, "grab", 2},
                      MaskCase{"DefaultMaskSkipsIgnoreRaycast", LayerMask::defaultRaycast(),
                               QueryTriggers::Ignore, "eight", 6},
                      MaskCase{"EveryLayer", LayerMask::all(), QueryTriggers::Ignore, "ignored", 4},
                      MaskCase{"OneLayer", LayerMask::of(0), QueryTriggers::Ignore, "wall", 8},
                      MaskCase{"NoLayer", LayerMask::none(), QueryTriggers::Hit, "", 0},
                      MaskCase{"LayerWithNothingOnIt", LayerMask::of(12), QueryTriggers::Hit, "",
                               0}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST_F(CastTest, RayTooShortHitsNothingAndAllHitsComeNearestFirst) {
    box("near", {0, 0, 3}, {1, 1, 1});
    box("far", {0, 0, 6}, {1, 1, 1});
    step();
    // The near box starts at 3 - 0.5 = 2.5, just out of reach of a 2.4 m ray.
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 2.4f));
    // The direction has length 2 on purpose. Distances must still come back in metres, so the far
    // box is at 6 - 0.5 = 5.5 and not at half that.
    const auto all = physics.rayCastAll({0, 0, 0}, {0, 0, 2}, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object->name(), "near");
    EXPECT_EQ(all[1].object->name(), "far");
    EXPECT_NEAR(all[1].distance, 5.5f, 1e-3f);
}

TEST_F(CastTest, RayHitsTheColliderOfABodyNotJustTheBody) {
    SceneObject& crate = world.create("crate");
    crate.transform().setPosition({0, 0, 5});
    // Raised 2 m so that the ray along y = 0 misses it. The sphere is added first, so an answer
    // that simply named the body's first collider would be wrong.
    crate.add<SphereCollider>().center = {0, 2, 0};
    auto& box = crate.add<BoxCollider>();
    // Without gravity the step leaves the crate where it was placed, and the box face stays at
    // 4.5.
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
    // A hit on the enemy's own capsule would also pass the check above, so the name is what proves
    // the ray got out.
    EXPECT_EQ(hit->object->name(), "player");
    (void)enemy;
}

TEST_F(CastTest, RotatedAndMovedCollidersAreSeenWhereTheyStand) {
    SceneObject& door = box("door", {0, 0, 5}, {2, 2, 0.1f});
    door.transform().setEulerAngles({0, 45, 0});
    step();
    auto hit = physics.rayCast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    // A 45 degree turn gives the face normal equal parts along X and Z, each sqrt(0.5) = 0.707.
    // The absolute value accepts a turn in either direction.
    EXPECT_NEAR(std::abs(hit->normal.x), std::sqrt(0.5f), 1e-3f);  // faces along the diagonal
    door.transform().setPosition({10, 0, 5});
    EXPECT_TRUE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));  // not taken in yet
    // Brings changed transforms into the physics world without running a frame. Until this call or
    // a step, queries answer for the old place.
    physics.syncTransforms();
    EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));
    // A child moves with its parent.
    SceneObject& hinge = world.create("hinge");
    door.transform().setParent(&hinge.transform(), false);
    door.transform().setLocalPosition({0, 0, 5});
    step();
    EXPECT_TRUE(physics.rayCast({0, 0, 0}, {0, 0, 1}, 10));
    // Only the parent is moved. The door's local offset of 5 now puts it at z = 25, beyond the 10
    // m ray, so a stale child position would show up as a hit.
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
    // Position (0, 1, 0), no centre offset and half of height 2 give the origin. The sphere of
    // radius 0.5 therefore starts overlapping both the floor and the mover's own capsule, and
    // neither may be reported.
    const Vec3 bottom = m.transform().position() + m.center - Vec3{0, m.height() / 2, 0};
    auto hit = physics.sphereCast(bottom, m.radius(), {0, 1, 0}, 10, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ceiling");
    // The sphere's top starts at 0.5 and the underside is at 2, so the centre travels 2 - 0.5 =
    // 1.5.
    EXPECT_NEAR(hit->distance, 1.5f, 0.01f);  // centre travels until the top touches
    EXPECT_NEAR(hit->point.y, 2.0f, 0.01f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 0.01f);
    // With the ceiling's layer 8 masked out, only shapes the sphere already overlaps could answer,
    // so the result must be empty.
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
    // Box a reaches in to x = 0.5 and b to -0.7, both within 0.8, while far begins at 4.5. The
    // zone surrounds the sphere's centre and still counts, unlike the shape a ray starts in. The
    // comparison is ordered, so the order of the result is checked too.
    EXPECT_EQ(names(physics.overlapSphere({0, 0, 0}, 0.8f)),
              (std::vector<std::string>{"a", "b", "zone"}));
    EXPECT_EQ(
        names(physics.overlapSphere({0, 0, 0}, 0.8f, LayerMask::of(0), QueryTriggers::Ignore)),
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
    // At x = 2 the ray passes beside the crate and the wall, which both end at x = 0.5, and lands
    // on the mesh.
    auto hit = physics.rayCast({2, 5, 2}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "ground");
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    // By the cross product of its edges this winding points down: (10, 0, 0) x (10, 0, 10) has a
    // negative y. The reported normal is still up, because it faces back along the ray.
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
    // Vertices come out in world space: the local corner (-5, 0, -5) is raised by the object's y
    // of 1.
    EXPECT_EQ(vertices[size_t(indices[0])], (Vec3{-5, 1, -5}));
}

// The navigation surface is built when a scene has just loaded, before any physics step.
TEST_F(CastTest, StaticGeometryIncludesCollidersAddedSinceTheLastStep) {
    SceneObject& ground = world.create("ground");
    ground.add<MeshCollider>().setTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}}, {0, 1, 2});
    box("wall", {0, 1, 3}, {1, 1, 1});
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    // No step() or syncTransforms() comes first, so this call has to take in the new colliders
    // itself. One mesh triangle and the 12 of the box make 13 * 3 = 39 indices.
    physics.collectStaticGeometry(vertices, indices, LayerMask::all().bits);
    EXPECT_EQ(indices.size(), (1 + 12) * 3u);
}

// The nearest crossing of a ray (unit `dir`) with world-space triangles, found by trying them all.
struct Crossing {
    float distance;
    Vec3 normal;  // unit, of the triangle's plane
    bool clear;   // not near an edge: one right answer
};
// Solves o + dir * along = p0 + e1 * u + e2 * w for each index triple, the Möller-Trumbore method.
// Both sides of a triangle count, since det may have either sign. Returns nothing when no triangle
// is crossed within reach; on equal distances the earlier triangle stays.
std::optional<Crossing> nearestCrossing(const std::vector<Vec3>& v, const std::vector<int>& idx,
                                        Vec3 o, Vec3 dir, float reach) {
    std::optional<Crossing> best;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 p0 = v[size_t(idx[t])], e1 = v[size_t(idx[t + 1])] - p0,
                   e2 = v[size_t(idx[t + 2])] - p0;
        const Vec3 p = cross(dir, e2);
        const float det = dot(e1, p);
        // A determinant near zero means the ray runs parallel to the plane or the triangle has
        // almost no area; dividing by it below would give meaningless weights.
        if (std::abs(det) < 1e-9f) continue;
        const Vec3 s = o - p0, q = cross(s, e1);
        const float u = dot(s, p) / det, w = dot(dir, q) / det, along = dot(e2, q) / det;
        // The smallest of the three corner weights: positive inside, zero on an edge, negative
        // outside. With u = 0.2 and w = 0.3 the third is 0.5, so the margin is 0.2.
        const float margin = std::min({u, w, 1 - u - w});
        // Crossings up to 1e-4 outside an edge are kept, so a borderline ray is returned as not
        // clear and the caller can skip it, instead of being taken for a sure miss.
        if (margin < -1e-4f || along <= 0 || along > reach) continue;
        if (!best || along < best->distance)
            best = Crossing{along, normalized(cross(e1, e2)), margin > 1e-3f};
    }
    return best;
}

struct MeshPose {
    const char* name;
    Vec3 position, euler, scale, center;
    // GoogleTest finds this by argument-dependent lookup and prints the pose's name in failure
    // messages instead of the bytes of the struct.
    friend void PrintTo(const MeshPose& c, std::ostream* out) { *out << c.name; }
};

class MeshRayTest : public CastTest, public ::testing::WithParamInterface<MeshPose> {};

// A mesh collider moved, turned, scaled and offset answers rays as its triangles do where the
// physics world has them (the static geometry handed to navigation).
TEST_P(MeshRayTest, NearestHitMatchesEveryTriangleTried) {
    const MeshPose& c = GetParam();
    // The fixed seed keeps the rocks and the rays the same from run to run, so a reported ray
    // number can be looked into again.
    Random random(3);
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < 150; ++i) {
        const Vec3 centre{random.range(-4.0f, 4.0f), random.range(-4.0f, 4.0f),
                          random.range(-4.0f, 4.0f)};
        for (int k = 0; k < 3; ++k) {
            indices.push_back(std::uint32_t(vertices.size()));
            vertices.push_back(centre + random.insideUnitSphere() * 1.5f);
        }
    }
    SceneObject& o = world.create("rocks");
    o.transform().setPosition(c.position);
    o.transform().setEulerAngles(c.euler);
    o.transform().setLocalScale(c.scale);
    auto& mesh = o.add<MeshCollider>();
    mesh.center = c.center;
    // The local arrays are given away here. The reference below uses the collected world-space
    // triangles, so the test needs no copy of the transform arithmetic.
    mesh.setTriangles(std::move(vertices), std::move(indices));
    step();
    std::vector<Vec3> worldVertices;
    std::vector<int> worldIndices;
    physics.collectStaticGeometry(worldVertices, worldIndices, LayerMask::all().bits);

    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 origin = c.position + random.insideUnitSphere() * 12.0f;
        const Vec3 dir = normalized(random.insideUnitSphere());
        // A random vector too short to normalise comes back as zero and gives no direction to cast
        // along.
        if (dir == Vec3{}) continue;
        // Every fourth ray is unlimited, to cover the infinite reach; the reference search gets
        // 1e5 in its place, far beyond these rocks.
        const float reach = i % 4 == 0 ? kInfiniteDistance : random.range(1.0f, 15.0f);
        const auto want = nearestCrossing(worldVertices, worldIndices, origin, dir,
                                          std::isfinite(reach) ? reach : 1e5f);
        // Near an edge, rounding may turn a hit into a miss or pick the neighbouring depth, so
        // such rays have no single right answer to compare.
        if (want && !want->clear) continue;
        ++compared;
        const auto hit = physics.rayCast(origin, dir, reach);
        ASSERT_EQ(bool(hit), bool(want)) << "ray " << i;
        if (!want) continue;
        EXPECT_EQ(hit->collider, &mesh);
        EXPECT_EQ(hit->object, &o);
        EXPECT_NEAR(hit->distance, want->distance, 2e-3f) << "ray " << i;
        EXPECT_NEAR(length(hit->point - (origin + dir * want->distance)), 0.0f, 2e-3f);
        // The reference normal follows the triangle's winding and may point either way, so only
        // the line is compared here; the next check settles the direction.
        EXPECT_NEAR(std::abs(dot(hit->normal, want->normal)), 1.0f, 1e-3f) << "ray " << i;
        EXPECT_LE(dot(hit->normal, dir), 0.0f);  // faces back along the ray
        EXPECT_NEAR(length(hit->normal), 1.0f, 1e-4f);
        // The all-hits answer holds the mesh once, where it is first met.
        const auto all = physics.rayCastAll(origin, dir, reach);
        // A ray may cross many of the 150 triangles, yet they belong to one collider and must give
        // one entry.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].distance, hit->distance);
    }
    // Keeps the skips above from emptying the test: of 400 rays at most 99 may be left out.
    EXPECT_GT(compared, 300);
}

// Stretched scales the axes differently, where normals cannot be transformed like edges. Mirrored
// has a negative X scale, which reverses the winding, so the normal's direction cannot come from
// the winding alone.
INSTANTIATE_TEST_SUITE_P(
    Poses, MeshRayTest,
    ::testing::Values(MeshPose{"AsBuilt", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
                      MeshPose{"MovedAndTurned", {3, -2, 5}, {20, 70, -35}, {1, 1, 1}, {0, 0, 0}},
                      MeshPose{"Stretched", {0, 1, 0}, {0, 30, 0}, {2, 0.5f, 1.5f}, {0, 0, 0}},
                      MeshPose{"Mirrored", {0, 0, 0}, {10, 0, 0}, {-1, 1, 1}, {0, 0, 0}},
                      MeshPose{
                          "OffCentre", {1, 0, -1}, {0, -45, 0}, {1.5f, 1.5f, 1.5f}, {0.5f, 2, 0}}),
    [](const ::testing::TestParamInfo<MeshPose>& info) { return std::string(info.param.name); });

// Along +Z from the origin: a box at 2 to 3, a floor-to-ceiling mesh wall at 5, a box at 7 to 8.
TEST_F(CastTest, MeshCollidersTakeTheirPlaceAmongOtherHits) {
    box("near", {0, 0, 2.5f}, {1, 1, 1});
    SceneObject& wall = world.create("wall");
    wall.add<MeshCollider>().setTriangles({{-2, -2, 5}, {2, -2, 5}, {0, 3, 5}}, {0, 1, 2});
    box("far", {0, 0, 7.5f}, {1, 1, 1});
    SceneObject& zone = world.create("zone");
    auto& sensing = zone.add<MeshCollider>();
    sensing.isTrigger = true;
    sensing.setTriangles({{-2, -2, 4}, {2, -2, 4}, {0, 3, 4}}, {0, 1, 2});
    SceneObject& hidden = world.create("hidden");
    hidden.setLayer(8);
    hidden.add<MeshCollider>().setTriangles({{-2, -2, 6}, {2, -2, 6}, {0, 3, 6}}, {0, 1, 2});
    step();
    const auto names = [](const std::vector<RayHit>& hits) {
        std::vector<std::string> out;
        for (const RayHit& h : hits) out.push_back(h.object->name());
        return out;
    };
    // Boxes and meshes must be merged by distance: 2, 4, 5, 6 and 7. The objects were created in a
    // different order, so creation order would fail.
    EXPECT_EQ(names(physics.rayCastAll({0, 0, 0}, {0, 0, 1}, 20)),
              (std::vector<std::string>{"near", "zone", "wall", "hidden", "far"}));
    EXPECT_EQ(names(physics.rayCastAll({0, 0, 0}, {0, 0, 1}, 20, LayerMask::of(0),
                                       QueryTriggers::Ignore)),
              (std::vector<std::string>{"near", "wall", "far"}));
    // From inside the near box, the trigger mesh is the first thing met; past the wall, the far
    // box; a ray stopping short of the wall sees only the near box.
    auto hit = physics.rayCast({0, 0, 2.5f}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &zone);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
    hit = physics.rayCast({0, 0, 2.5f}, {0, 0, 1}, 20, LayerMask::of(0), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wall);
    EXPECT_NEAR(hit->point.z, 5.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    // Starts between the wall at 5 and the hidden mesh at 6. The mask drops the hidden one on
    // layer 8, which leaves the far box.
    hit = physics.rayCast({0, 0, 5.5f}, {0, 0, 1}, 20, LayerMask::of(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "far");
    // Seen from behind, the wall faces the other way.
    hit = physics.rayCast({0, 0, 5.5f}, {0, 0, -1}, 20, LayerMask::of(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wall);
    EXPECT_NEAR(hit->normal.z, 1.0f, 1e-4f);
    EXPECT_EQ(names(physics.rayCastAll({0, 0, 0}, {0, 0, 1}, 4.5f)),
              (std::vector<std::string>{"near", "zone"}));
    // Moved away, disabled or destroyed, a mesh is no longer hit.
    const QueryTriggers solid = QueryTriggers::Ignore;
    wall.transform().setPosition({0, 50, 0});
    physics.syncTransforms();
    EXPECT_EQ(physics.rayCast({0, 0, 3.5f}, {0, 0, 1}, 20, LayerMask::of(0), solid)->object->name(),
              "far");
    wall.transform().setPosition({0, 0, 0});
    physics.syncTransforms();
    EXPECT_EQ(physics.rayCast({0, 0, 3.5f}, {0, 0, 1}, 20, LayerMask::of(0), solid)->object, &wall);
    // With the trigger mesh at 4 disabled, a ray from 3.5 that allows triggers reaches the wall at
    // 5.
    sensing.setEnabled(false);
    step();
    EXPECT_EQ(physics.rayCast({0, 0, 3.5f}, {0, 0, 1}, 20)->object, &wall);
    world.destroy(wall);
    step();
    // With the wall gone the mesh at 6 is nearest; the default mask includes its layer 8.
    EXPECT_EQ(physics.rayCast({0, 0, 3.5f}, {0, 0, 1}, 20)->object, &hidden);
}

}  // namespace
}  // namespace samerti
