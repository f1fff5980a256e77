// The real house, "rumah", compiled from its plan: the ghost's roads reach every room, its
// patrol moves from room to room, and what the player needs stands where she can reach it.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/nav/Navigation.h"
#include "engine/scene/SceneObject.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/HidePlace.h"
#include "game/flow/GameControll.h"
#include "game/player/PlayerController.h"
#include "tests/support/Scenario.h"

using namespace samerti;
using samerti::test::Scenario;

// Checks the house by running it, with no input given to the player, so she stays where the scene
// puts her. The reachability test only asks the navigation service for paths from the ghost's
// start and steps no frames. The patrol and lost-life tests let the ghost run under waits limited
// in seconds, then judge where it has been or ended up; the lost-life test needs the ghost to find
// her unprompted.
TEST(House, EveryPlaceTheGhostOrThePlayerMustReachIsOnTheSurface) {
    Scenario s({.scene = "rumah"});
    const Navigation& nav = s.world().service<Navigation>();
    ASSERT_NE(nav.surface(), nullptr);
    const Vec3 ghost = s.find("Hantu").transform().position();

    struct Goal {
        std::string what;
        Vec3 where;
    };
    std::vector<Goal> goals;
    for (Ref<SceneObject> wp : s.get<Enemy>().wayPoints)
        goals.push_back({wp->name(), wp->transform().position()});
    // A hide place adds two goals: the spot the ghost searches from and the spot she comes out at.
    for (HidePlace* place : s.all<HidePlace>()) {
        goals.push_back(
            {place->object().name() + " (search)", place->enemyPosition->transform().position()});
        goals.push_back(
            {place->object().name() + " (leave)", place->outPlace->transform().position()});
    }
    for (const char* name : {"Player", "Screwdriver", "Kunci", "menang", "foto"})
        goals.push_back({name, s.find(name).transform().position()});
    // Without this floor, a house without hide places would add no goals above and still pass.
    ASSERT_GE(s.all<HidePlace>().size(), 6u);

    for (const Goal& g : goals) {
        const NavPath path = nav.findPath(ghost, g.where);
        ASSERT_TRUE(path.found()) << g.what;
        // A path may be found and still not succeed, so the status is checked on its own.
        EXPECT_EQ(path.status, NavStatus::Success)
            << g.what << " is cut off from the ghost's start";
        const Vec3 end = path.corners.back();
        // Height is left out, so an object lying above the floor is judged only by how near the
        // path ends beside it.
        EXPECT_LT(distance(Vec3{end.x, 0, end.z}, Vec3{g.where.x, 0, g.where.z}), 0.6f) << g.what;
    }
}

TEST(House, TheGhostPatrolsFromRoomToRoom) {
    Scenario s({.scene = "rumah"});
    Enemy& ghost = s.get<Enemy>();
    const Vec3 start = ghost.transform().position();
    std::set<int> visited;
    float farthest = 0;
    // The result is ignored on purpose: after a timeout the expectations below report what was
    // missing.
    s.until(
        [&] {
            // -1 means no way point is chosen.
            if (ghost.wpID >= 0) visited.insert(ghost.wpID);
            farthest = std::max(farthest, distance(start, ghost.transform().position()));
            return visited.size() >= 3;
        },
        120);
    EXPECT_GE(visited.size(), 3u) << "way points chosen in two minutes";
    EXPECT_GT(farthest, 6.0f) << "it left the room it starts in";
}

TEST(House, AfterALostLifeTheGhostStartsOverOutOfSight) {
    // She stands in the bedroom until the ghost comes in and catches her.
    Scenario s({.scene = "rumah"});
    GameControll& gc = s.get<GameControll>();
    PlayerController& player = s.get<PlayerController>();
    ASSERT_TRUE(s.until([&] { return gc.lifeCount == 2; }, 60)) << "the ghost never caught her";
    // The ghost's place is measured only once she is released, when the catch has run its course.
    ASSERT_TRUE(s.until([&] { return !player.locked; }, 10));

    const Vec3 ghost = s.find("Hantu").transform().position();
    // With no spawn points this stays huge and the check below fails.
    float nearestSpawn = 1e9f;
    for (const Ref<SceneObject>& point : gc.enemySpawnPoints)
        nearestSpawn = std::min(nearestSpawn, distance(point->transform().position(), ghost));
    EXPECT_LT(nearestSpawn, 3.0f) << "released with the ghost still beside her";
    EXPECT_GT(distance(ghost, player.transform().position()), 8.0f);
    EXPECT_FALSE(s.get<Enemy>().seePlayer);
    s.seconds(6);
    EXPECT_EQ(gc.lifeCount, 2) << "caught again at once";
}
