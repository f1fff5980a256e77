// The navigation service and its agents in a running world: surfaces per scene, the cache, and
// agents walking, stopping, turning, pausing and being switched off.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Geometry.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Register.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti {
namespace {

using test::Geometry;
using test::TempFolder;

constexpr float kFrame = 0.02f;

// Distance over the ground: the surface lies up to one cell height above the floor it was
// carved from, so heights are checked on their own.
float across(Vec3 a, Vec3 b) { return distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}); }

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() {
        registerNavTypes();
        nav.setGeometrySource([this](std::vector<Vec3>& v, std::vector<int>& i, LayerMask) {
            v = geometry.vertices;
            i = geometry.indices;
        });
    }

    NavAgent& spawn(Vec3 at) {
        SceneObject& o = world.create("Enemy");
        o.transform().setPosition(at);
        return o.add<NavAgent>();
    }
    // Runs frames until the agent has come to rest after moving, at most `limit` frames.
    int walk(NavAgent& agent, int limit = 2000) {
        bool moved = false;
        for (int frame = 1; frame <= limit; ++frame) {
            world.runFrame(kFrame);
            const bool moving = length(agent.velocity()) > 0;
            moved |= moving;
            if (moved && !moving) return frame;
        }
        return limit;
    }

    Geometry geometry = test::floorWithWall();
    World world;
    Navigation& nav = world.addService<Navigation>();
};

TEST_F(NavigationTest, AgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    ASSERT_TRUE(nav.rebuild());
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(stopping);
        NavAgent& agent = spawn({0, 0, -5});
        agent.stoppingDistance = stopping;
        ASSERT_TRUE(agent.setDestination({1, 0, 5}));
        EXPECT_EQ(agent.pathStatus(), NavStatus::Success);
        EXPECT_GT(agent.remainingDistance(), 13.0f);

        float fastest = 0;
        bool crossed = false;
        Vec3 last = agent.transform().position();
        int frames = 0;
        for (; frames < 1500; ++frames) {
            world.runFrame(kFrame);
            const Vec3 now = agent.transform().position();
            fastest = std::max(fastest, length(agent.velocity()));
            crossed |= test::crossesWall(last, now, 0.15f);
            last = now;
            if (frames > 5 && length(agent.velocity()) == 0) break;
        }
        EXPECT_LT(frames, 1500) << "never came to rest";
        EXPECT_FALSE(crossed);
        EXPECT_LE(fastest, agent.speed + 1e-3f);
        EXPECT_GT(fastest, agent.speed * 0.9f);
        EXPECT_TRUE(agent.hasPath());
        EXPECT_LE(agent.remainingDistance(), stopping + 0.01f);
        EXPECT_GE(agent.remainingDistance(), stopping - 0.05f);
        EXPECT_NEAR(last.y, 0, NavBuildSettings{}.cellHeight + 1e-3f);
        if (stopping == 0) {
            EXPECT_LT(across(last, {1, 0, 5}), 0.02f);
        }
        // It stays put once there.
        for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
        EXPECT_EQ(agent.transform().position(), last);
        world.destroyNow(agent.object());
    }
}

TEST_F(NavigationTest, AccelerationAndTurnRateLimitEachFrame) {
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({-8, 0, -3});  // facing +Z
    agent.acceleration = 5;
    agent.angularSpeed = 90;
    ASSERT_TRUE(agent.setDestination({-8, 0, -9.5f}));  // straight behind it

    const Quat before = agent.transform().rotation();
    world.runFrame(0.1f);
    EXPECT_NEAR(length(agent.velocity()), 0.5f, 1e-3f);  // 5 m/s^2 for 0.1 s
    EXPECT_NEAR(angle(before, agent.transform().rotation()), 9.0f, 0.01f);

    for (int i = 0; i < 20; ++i) world.runFrame(0.1f);  // 2 s: a half turn takes 2 s
    EXPECT_GT(dot(agent.transform().forward(), Vec3::back()), 0.999f);
    EXPECT_NEAR(agent.transform().forward().y, 0, 1e-4f);
}

TEST_F(NavigationTest, DisabledAgentIgnoresDestinationsAndReportsZeroVelocity) {
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({-8, 0, -8});
    ASSERT_TRUE(agent.setDestination({8, 0, -8}));
    for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
    ASSERT_GT(length(agent.velocity()), 0);

    agent.setEnabled(false);
    EXPECT_EQ(agent.velocity(), Vec3{});
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.setDestination({8, 0, 8}));
    const Vec3 held = agent.transform().position();
    for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_EQ(agent.velocity(), Vec3{});

    // Moved by game code while disabled (as the enemy is at a hide place), then enabled again.
    agent.transform().setPosition({-8, 0, 8});
    agent.setEnabled(true);
    ASSERT_TRUE(agent.setDestination({-4, 0, 8}));
    EXPECT_NEAR(agent.remainingDistance(), 4, 0.05f);
    walk(agent);
    EXPECT_LT(across(agent.transform().position(), {-4, 0, 8}), 0.02f);
}

TEST_F(NavigationTest, TimeScaleZeroHoldsTheAgent) {
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({-8, 0, -8});
    ASSERT_TRUE(agent.setDestination({8, 0, -8}));
    world.runFrame(kFrame);
    const Vec3 held = agent.transform().position();
    const Quat facing = agent.transform().rotation();

    world.time().setTimeScale(0);
    for (int i = 0; i < 50; ++i) world.runFrame(kFrame);
    EXPECT_EQ(agent.transform().position(), held);
    EXPECT_EQ(agent.transform().rotation(), facing);

    world.time().setTimeScale(1);
    world.runFrame(kFrame);
    EXPECT_GT(agent.transform().position().x, held.x);
}

TEST_F(NavigationTest, WarpAndMovesByGameCode) {
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({-8, 0, -8});
    EXPECT_TRUE(agent.warp({6, 0.5f, -6}));
    EXPECT_LT(across(agent.transform().position(), {6, 0, -6}), 0.05f);
    EXPECT_FALSE(agent.warp({60, 0, 60}));
    EXPECT_LT(across(agent.transform().position(), {6, 0, -6}), 0.05f);

    // Game code puts the object elsewhere mid-walk: the agent goes on from there.
    ASSERT_TRUE(agent.setDestination({6, 0, 8}));
    for (int i = 0; i < 10; ++i) world.runFrame(kFrame);
    agent.transform().setPosition({-8, 0, 8});
    world.runFrame(kFrame);
    EXPECT_LT(across(agent.transform().position(), {-8, 0, 8}), 0.1f);
    walk(agent);
    EXPECT_LT(across(agent.transform().position(), {6, 0, 8}), 0.02f);
}

TEST_F(NavigationTest, AgentCarriesOnOverARebuiltSurface) {
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({0, 0, -5});
    ASSERT_TRUE(agent.setDestination({0, 0, 5}));
    for (int i = 0; i < 10; ++i) world.runFrame(kFrame);

    geometry = Geometry();
    geometry.floor(-10, -10, 10, 10);  // the wall is gone
    ASSERT_TRUE(nav.rebuild());
    world.runFrame(kFrame);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(),
                distance(agent.transform().position(), agent.destination()), 0.01f);
    walk(agent);
    EXPECT_LT(across(agent.transform().position(), {0, 0, 5}), 0.02f);
}

TEST_F(NavigationTest, AgentWalksFromTheForestUpTheStepsIntoTheFarRoom) {
    geometry = test::houseAndForest();
    ASSERT_TRUE(nav.rebuild());
    NavAgent& agent = spawn({0, test::hillHeight(0, 0), 0});
    agent.stoppingDistance = 0.5f;
    // The north-east room: front door, a doorway north, then one east.
    ASSERT_TRUE(agent.setDestination({35, 1, 30}));
    EXPECT_EQ(agent.pathStatus(), NavStatus::Success);
    walk(agent, 3000);
    EXPECT_LE(across(agent.transform().position(), {35, 1, 30}), 0.51f);
    EXPECT_NEAR(agent.transform().position().y, 1, 0.01f);  // on the house floor
}

TEST_F(NavigationTest, WithoutWalkableGeometryThereIsNoSurface) {
    geometry = Geometry();
    LogCapture log;
    ASSERT_TRUE(nav.rebuild());
    EXPECT_EQ(nav.surface(), nullptr);
    EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::None);
    EXPECT_FALSE(nav.samplePosition({0, 0, 0}, 10).found());
    EXPECT_FALSE(nav.findPath({0, 0, 0}, {1, 0, 1}).found());
    NavAgent& agent = spawn({0, 0, 0});
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    world.runFrame(kFrame);
    EXPECT_FALSE(agent.isOnSurface());
    EXPECT_EQ(agent.velocity(), Vec3{});
    EXPECT_TRUE(log.contains("no walkable geometry"));
}

TEST_F(NavigationTest, AgentFarFromTheSurfaceSaysSoOnce) {
    ASSERT_TRUE(nav.rebuild());
    LogCapture log;
    NavAgent& agent = spawn({0, 30, 0});
    for (int i = 0; i < 5; ++i) world.runFrame(kFrame);
    EXPECT_FALSE(agent.isOnSurface());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    EXPECT_EQ(log.count("NavAgent on Enemy: no navigation surface"), 1);
}

TEST_F(NavigationTest, BrokenGeometryIsReportedAndLeavesNoSurface) {
    geometry.indices.push_back(999);
    geometry.indices.push_back(0);
    geometry.indices.push_back(1);
    LogCapture log;
    EXPECT_FALSE(nav.rebuild());
    EXPECT_EQ(nav.surface(), nullptr);
    EXPECT_TRUE(log.contains("surface could not be built: index", LogLevel::Error));
}

class NavigationCache : public NavigationTest {
protected:
    NavigationCache() { nav.setCacheFolder(cache.root() / "navcache"); }
    [[nodiscard]] std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(cache.root() / "navcache"))
            found.push_back(e.path());
        return found;
    }
    TempFolder cache;
};

TEST_F(NavigationCache, SecondLoadReadsTheSameSurfaceFromTheCache) {
    ASSERT_TRUE(nav.rebuild());
    EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::Built);
    const std::vector<std::uint8_t> built = nav.surface()->toBytes();
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(files()[0].extension(), ".navmesh");

    World other;
    Navigation& again = other.addService<Navigation>(cache.root() / "navcache");
    again.setGeometrySource([this](std::vector<Vec3>& v, std::vector<int>& i, LayerMask) {
        v = geometry.vertices;
        i = geometry.indices;
    });
    ASSERT_TRUE(again.rebuild());
    EXPECT_EQ(again.surfaceOrigin(), NavSurfaceOrigin::Cache);
    EXPECT_EQ(again.surface()->toBytes(), built);

    // Other settings or other geometry are other surfaces.
    NavBuildSettings narrow;
    narrow.agentRadius = 0.25f;
    ASSERT_TRUE(nav.rebuild(narrow));
    EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::Built);
    geometry.floor(20, 20, 30, 30);
    ASSERT_TRUE(nav.rebuild());
    EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::Built);
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(NavigationCache, DamagedCacheFileIsReportedAndRebuilt) {
    ASSERT_TRUE(nav.rebuild());
    const std::filesystem::path file = files().at(0);
    const std::vector<std::uint8_t> good = nav.surface()->toBytes();

    for (const char* damage : {"truncated", "garbage"}) {
        SCOPED_TRACE(damage);
        if (std::string(damage) == "truncated") std::filesystem::resize_file(file, good.size() / 2);
        else std::ofstream(file, std::ios::binary) << "not a surface at all";
        LogCapture log;
        ASSERT_TRUE(nav.rebuild());
        EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::Built);
        EXPECT_EQ(log.count("is damaged"), 1);
        EXPECT_TRUE(log.contains("cache file " + file.string(), LogLevel::Warning));
        EXPECT_EQ(nav.surface()->toBytes(), good);
        // The fresh build replaced the damaged file.
        ASSERT_TRUE(nav.rebuild());
        EXPECT_EQ(nav.surfaceOrigin(), NavSurfaceOrigin::Cache);
    }
    EXPECT_EQ(files().size(), 1u);  // no temporary file left behind
}

class NavigationScenes : public ::testing::Test {
protected:
    NavigationScenes() {
        registerNavTypes();
        nav.setGeometrySource([](std::vector<Vec3>& v, std::vector<int>& i, LayerMask) {
            Geometry g = test::floorWithWall();
            v = g.vertices;
            i = g.indices;
        });
    }
    TempFolder assets;
    World world{{.assetFolder = assets.root()}};
    Navigation& nav = world.addService<Navigation>();
};

TEST_F(NavigationScenes, SceneLoadBuildsTheSurfaceWithTheSceneSettings) {
    assets.write("scenes/rumah.json", R"({
        "navigation": {"agentRadius": 0.4, "cellSize": 0.2},
        "objects": [{"name": "Enemy", "position": [0, 0, -5],
                     "components": [{"type": "NavAgent", "speed": 2, "stoppingDistance": 0.5,
                                     "angularSpeed": 240, "isStopped": false}]}]
    })");
    ASSERT_TRUE(world.scenes().loadNow("rumah"));
    ASSERT_NE(nav.surface(), nullptr);
    EXPECT_EQ(nav.surface()->settings().agentRadius, 0.4f);
    EXPECT_EQ(nav.surface()->settings().cellSize, 0.2f);
    EXPECT_EQ(nav.surface()->settings().agentHeight, NavBuildSettings{}.agentHeight);

    NavAgent* agent = world.findComponent<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 2);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_EQ(agent->angularSpeed, 240);
    ASSERT_TRUE(agent->setDestination({0, 0, 5}));
    for (int i = 0; i < 20; ++i) world.runFrame(kFrame);
    EXPECT_NEAR(length(agent->velocity()), 2, 1e-3f);

    assets.write("scenes/kosong.json", R"({"objects": []})");
    ASSERT_TRUE(world.scenes().loadNow("kosong"));
    EXPECT_EQ(nav.surface()->settings(), NavBuildSettings{});
}

TEST_F(NavigationScenes, MalformedSectionFailsTheSceneWithTheKey) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"agentRadius": "wide"})", "field agentRadius: expected float, got string"},
        {R"({"agentRaduis": 0.4})", "unknown field 'agentRaduis'"},
        {R"({"agentMaxSlope": 95})", "agentMaxSlope must be in [0, 90)"},
        {R"([0.4])", "expected {agentRadius, agentHeight"},
        {R"({"excludeLayers": ["Pintu"]})", "field excludeLayers: unknown layer 'Pintu'"},
    };
    for (const auto& [section, message] : cases) {
        SCOPED_TRACE(section);
        assets.write("scenes/bad.json",
                     std::string(R"({"navigation": )") + section + R"(, "objects": []})");
        LogCapture log;
        EXPECT_FALSE(world.scenes().loadNow("bad"));
        EXPECT_TRUE(log.contains("section navigation", LogLevel::Error));
        EXPECT_TRUE(log.contains(message, LogLevel::Error));
    }
}

}  // namespace
}  // namespace samerti
