// The navigation section chooses the layers the surface is built from: a door on its own layer
// stays out of the surface (the enemy walks up to it) while sight rays still stop at it.

#include <gtest/gtest.h>

#include "engine/nav/Navigation.h"
#include "engine/nav/Register.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Register.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

constexpr int kDoorLayer = 9;

class SurfaceLayers : public ::testing::Test {
protected:
    SurfaceLayers() {
        registerPhysicsTypes();
        registerNavTypes();
        Layers::setName(kDoorLayer, "Pintu");
        // Wired as the host wires it: the surface comes from the physics world's static colliders.
        nav.setGeometrySource([this](std::vector<Vec3>& v, std::vector<int>& i, LayerMask layers) {
            physics.collectStaticGeometry(v, i, layers.bits);
        });
    }
    ~SurfaceLayers() override { Layers::setName(kDoorLayer, ""); }

    // A floor split in two by a door across its whole width.
    void writeScene(const std::string& navigation) {
        assets.write("scenes/lorong.json", R"({
            "navigation": )" + navigation + R"(,
            "objects": [
              {"name": "Floor", "position": [0, -0.1, 0],
               "components": [{"type": "BoxCollider", "size": [10, 0.2, 20]}]},
              {"name": "Door", "layer": 9, "position": [0, 1.5, 0],
               "components": [{"type": "BoxCollider", "size": [10, 3, 0.2]}]}]})");
    }

    test::TempFolder assets;
    World world{{.assetFolder = assets.root()}};
    Physics& physics = world.addService<Physics>();
    Navigation& nav = world.addService<Navigation>();
};

TEST_F(SurfaceLayers, ExcludedDoorLayerLeavesTheWayOpenButStillStopsRays) {
    const struct {
        const char* navigation;
        NavStatus across;
    } cases[] = {
        {"{}", NavStatus::Partial},                               // the door walls the way
        {R"({"excludeLayers": ["Pintu"]})", NavStatus::Success},  // left out by name
        {R"({"layers": ["Default"]})", NavStatus::Success},       // only the named layers
        {R"({"layers": ["Default", "Pintu"], "excludeLayers": 512})", NavStatus::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.navigation);
        writeScene(c.navigation);
        ASSERT_TRUE(world.scenes().loadNow("lorong"));
        ASSERT_NE(nav.surface(), nullptr);
        EXPECT_EQ(nav.findPath({0, 0, -5}, {0, 0, 5}).status, c.across);
        const auto hit = physics.rayCast({0, 1, -5}, {0, 0, 1}, 20);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), "Door");
    }
}

}  // namespace
}  // namespace samerti
