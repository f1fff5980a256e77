// The hunting ghost in the small house (tests/scenes/rumahkecil.json): it patrols both rooms,
// hears, sees, chases, searches, opens the locked door in its way, searches the bed it was told
// about and catches the player there and in the open, each catch costing one life.

#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioSource.h"
#include "game/enemy/HidePlace.h"
#include "game/enemy/IKControl.h"
#include "game/flow/GameControll.h"
#include "game/world/Door.h"
#include "tests/game/enemy/HouseFixture.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

// Plays the ghost's behaviour in a fresh House for each situation: the player is placed or hidden
// first, the ghost is woken at a chosen spot and yaw, and its state fields, animator, doors and
// the life count are read as frames pass. searchState is 1 while it waits at a searched point and
// 2 in front of a hide place it was told about. catchPlayerState goes through 1 and 2 for a catch
// in the open, is 4 at the bed, and returns to 0 when the attack ends. The configuration test
// instead edits the scene file and expects loading to throw. Floor distances ignore height,
// because the player's position lies above the ghost's.
float flatDistance(Vec3 a, Vec3 b) { return length(Vec3{a.x - b.x, 0, a.z - b.z}); }

TEST(Ghost, PatrolsWayPointsInBothRoomsAndOpensTheLockedDoorInItsWay) {
    House h;
    h.s.get<HidePlace>("Peti").Interact();  // out of its sight and hearing the whole time
    Enemy& g = h.wake({6, 0, 10}, 180);
    Door& locked = h.s.get<Door>("PintuKunci");
    const AudioSource& steps = h.s.get<AudioSource>("Hantu");

    // These are latched across frames, since walking, standing and being in either room never show
    // in the same frame.
    std::set<int> chosen;
    bool inA = false, inB = false, walked = false, stopped = false, footsteps = false;
    ASSERT_TRUE(h.s.until(
        [&] {
            if (g.wpID != -1) chosen.insert(g.wpID);
            const Vec3 at = h.ghostAt();
            // The strip from 3.5 to 4.5 counts for neither room, so stopping in the doorway proves
            // nothing. It starts at z = 10, in room B, so reaching A means it got through between
            // the rooms.
            inA = inA || at.z < 3.5f;
            inB = inB || at.z > 4.5f;
            // The state name alone could hold while it is still speeding up; a Magnitude within
            // 0.05 of 2 shows the walk at its full patrol speed.
            walked = walked || (h.animator().currentStateName() == "Jalan" &&
                                std::abs(h.animator().getFloat("Magnitude") - 2) < 0.05f);
            stopped = stopped || h.animator().currentStateName() == "Diam";
            footsteps = footsteps || steps.isPlaying();
            return inA && inB && chosen.size() >= 3;
        },
        90))
        << "way points chosen " << chosen.size() << ", in room A " << inA << ", in room B " << inB;
    EXPECT_FALSE(chosen.contains(0)) << "the first way point is never chosen";
    EXPECT_TRUE(walked) << "\"Magnitude\" follows the agent's speed and the walk plays";
    EXPECT_TRUE(stopped) << "it stands at the way points it reaches";
    EXPECT_FALSE(locked.locked) << "the locked door between the rooms was unlocked by the ghost";
    EXPECT_NE(locked.state, 0);
    EXPECT_TRUE(footsteps) << "the walk's clip events step its footsteps";
    EXPECT_FALSE(g.seePlayer);
    EXPECT_EQ(g.catchPlayerState, 0);
}

TEST(Ghost, HearsAWalkingPlayerAndACrouchingOneOnlyWithinHalfTheDistance) {
    // The ghost stands still facing away (-z); she is behind it, walking across (+x).
    struct Case {
        const char* what;
        Vec3 ghost;
        Vec3 player;
        bool crouch;
        bool walk;
        bool heard;
    };
    // The rows bracket the hearing range: 4 units is heard standing but not crouching, 2.3 (from z
    // = -8 to -5.7) is heard crouching, and 8 is too far even standing. In the last row she is
    // only 3.5 away, so the wall must be what keeps her unheard.
    const Case cases[] = {
        {"standing, walking, 4 away", {-5, 0, -8}, {-5, 1.05f, -4}, false, true, true},
        {"crouching, walking, 4 away", {-5, 0, -8}, {-5, 1.05f, -4}, true, true, false},
        {"crouching, walking, 2.3 away", {-5, 0, -8}, {-5, 1.05f, -5.7f}, true, true, true},
        {"standing still, 4 away", {-5, 0, -8}, {-5, 1.05f, -4}, false, false, false},
        {"walking, farther than closeDistance", {-5, 0, -12}, {-5, 1.05f, -4}, false, true, false},
        {"walking behind the wall", {-7, 0, 2.5f}, {-7, 1.05f, 6}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        House h;
        h.putPlayer(c.player);
        h.s.frames(5);                         // the move itself is no walk
        Enemy& g = h.wakeStill(c.ghost, 180);  // facing away
        // She looks at a point ten units along +x at head height, so walking forward carries her
        // across behind the ghost and hardly changes the distance being tested.
        std::string script = h.lookAt(c.player + Vec3{0, 0.7f, 0} + Vec3{10, 0, 0});
        if (c.crouch) script += "0 tap Crouch\n";
        h.s.play(script);
        // The crouch gets half a second to take effect before she walks; otherwise her first steps
        // could be heard as standing ones.
        h.s.seconds(0.5f);
        ASSERT_EQ(h.player().crouch, c.crouch);
        if (c.walk) h.s.play("0 axis Vertical 1\n");
        h.s.seconds(0.4f);
        ASSERT_EQ(h.player().playerMoving, c.walk);
        EXPECT_FALSE(g.seePlayer);
        // lastSawPoint stays at zero until the ghost notices something, so any real length means
        // she was heard. This works because the test positions lie well away from the origin.
        const bool heard = lengthSquared(g.lastSawPoint) > 1e-10f;
        EXPECT_EQ(heard, c.heard);
        if (heard) {
            EXPECT_LT(flatDistance(g.lastSawPoint, h.s.find("Player").transform().position()),
                      1.0f);
        }
    }
}

TEST(Ghost, SeesChasesForLostTimeThenSearchesWhereSheWasAndPatrolsAgain) {
    House h;
    h.putPlayer({0, 1.05f, -3});
    Enemy& g = h.wake({0, 0, -9}, 0);
    h.s.frames(2);
    EXPECT_TRUE(g.seePlayer);
    EXPECT_TRUE(g.chasePlayer);
    EXPECT_EQ(g.wpID, -1) << "a sighting resets the search states";

    // Out of sight behind the wall: it keeps heading for her live position for lostTime.
    h.putPlayer({7, 1.05f, 8});
    h.s.frames(2);
    EXPECT_FALSE(g.seePlayer);
    EXPECT_TRUE(g.searchPlayer);
    EXPECT_TRUE(g.chasePlayer);
    h.s.seconds(1.5f);
    // She moves again while unseen, from (7, 8) to (8, 10), about 2.2 units. A destination frozen
    // where she was lost would miss the 0.5 tolerance below.
    h.putPlayer({8, 1.05f, 10});
    h.s.seconds(0.5f);
    EXPECT_LT(flatDistance(h.agent().destination(), {8, 0, 10}), 0.5f) << "it follows where she is";
    // 1.5 + 0.5 + (lostTime - 2.2) stops about 0.2 s short of lostTime, and the 0.3 s further down
    // goes about 0.1 s past it. The two checks thus enclose the moment the chase ends; changing
    // one wait means changing the others.
    h.s.seconds(g.lostTime - 2.2f);
    EXPECT_TRUE(g.chasePlayer) << "still within lostTime";
    h.s.seconds(0.3f);
    EXPECT_FALSE(g.chasePlayer);
    EXPECT_LT(flatDistance(g.lastSawPoint, {8, 0, 10}), 0.5f) << "the last point is where she was";

    // She hides; it walks there through the locked door, stops and searches, then patrols.
    h.s.get<HidePlace>("Peti").Interact();
    Door& locked = h.s.get<Door>("PintuKunci");
    ASSERT_TRUE(h.s.until([&] { return g.searchState == 1; }, 30));
    // The ghost counts a point as reached from about two units away, so it is not expected to
    // stand on it.
    EXPECT_LT(flatDistance(h.ghostAt(), {8, 0, 10}), 2.05f);
    EXPECT_FALSE(locked.locked);
    EXPECT_EQ(locked.state, 1) << "opened from the side it came from";
    EXPECT_TRUE(h.animator().getBool("Patrol"));
    h.s.seconds(0.5f);
    EXPECT_EQ(h.animator().currentStateName(), "Cari");
    EXPECT_EQ(g.wpID, -1) << "no patrol while it searches";
    // Half a second of the search has already passed, so a full patrolTime more ends safely after
    // it.
    h.s.seconds(g.patrolTime);
    EXPECT_EQ(g.searchState, 0);
    EXPECT_FALSE(g.searchPlayer);
    EXPECT_GE(g.wpID, 1) << "a new way point after the search";
    EXPECT_FALSE(h.animator().getBool("Patrol"));
}

TEST(Ghost, CallEnemyByNameSendsItToSearchUnlessItSeesThePlayer) {
    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "in sight" : "out of sight");
        House h;
        // Both runs put her on the same spot in front of the ghost; being in the chest as a hider
        // is what keeps her from being seen in the first one.
        if (!seen) h.s.get<HidePlace>("Peti").Interact();
        h.putPlayer({0, 1.05f, -3});
        Enemy& g = h.wake({0, 0, -9}, 0);
        h.s.frames(2);
        ASSERT_EQ(g.seePlayer, seen);
        // Called by name with a 3-vector, as event lists and delayed calls do; off the surface
        // by half a unit, it is snapped onto it.
        g.callLater("CallEnemy", 0, {Vec3{-6, 0.5f, -2}});
        h.s.frames(2);
        if (seen) {
            // Having her in view does not itself write lastSawPoint, so an exact zero shows the
            // call was ignored.
            EXPECT_EQ(lengthSquared(g.lastSawPoint), 0);
            continue;
        }
        EXPECT_LT(flatDistance(g.lastSawPoint, {-6, 0, -2}), 0.1f);
        EXPECT_LT(std::abs(g.lastSawPoint.y), 0.2f);
        ASSERT_TRUE(h.s.until([&] { return g.searchState == 1; }, 15));
        EXPECT_LT(flatDistance(h.ghostAt(), {-6, 0, -2}), 2.05f);
    }
}

TEST(Ghost, SearchesTheBedItWasToldAboutAndCatchesHerInIt) {
    House h;
    h.putPlayer({-4.5f, 1.05f, -6});
    Enemy& g = h.wake({4, 0, -8}, 180);
    h.s.frame();
    // She crawls into the bed through its interaction, which also tells the ghost.
    h.interactAt({-6, 0.6f, -6});
    HidePlace& bed = h.s.get<HidePlace>("Ranjang");
    // The link is held at both ends: the player knows where she hides and the ghost knows which
    // place to search. Both must name the same bed.
    ASSERT_EQ(h.player().hidePlace.get(), &bed);
    EXPECT_EQ(g.playerHidePlace.get(), &bed);
    GameControll& game = h.s.get<GameControll>();
    const int lives = game.lifeCount;

    ASSERT_TRUE(h.s.until([&] { return g.searchState == 2; }, 20));
    EXPECT_FALSE(h.agent().enabled()) << "it waits in front of the bed";
    EXPECT_EQ(g.catchPlayerState, 0);
    // The wait in front of the bed lasts wayPointWaitTime; the extra 0.2 s is slack for the frames
    // around it.
    ASSERT_TRUE(h.s.until([&] { return g.catchPlayerState == 4; }, g.wayPointWaitTime + 0.2f));
    const Transform& stand = bed.enemyPosition->transform();
    // The ghost is set exactly on the bed's own stand point, since the attack clip has to line up
    // with the bed; hence the tight tolerance.
    EXPECT_LT(distance(h.ghostAt(), stand.position()), 1e-3f);
    EXPECT_EQ(h.animator().getInt("HitID"), bed.enemyAnimationState);
    EXPECT_TRUE(h.s.get<IKControl>("Hantu").ikActive);
    EXPECT_TRUE(h.player().locked);
    EXPECT_TRUE(h.player().cameraAnimation->isPlaying("KameraRanjang"));
    h.s.frame();
    EXPECT_EQ(h.animator().currentStateName(), "SerangRanjang");

    // The attack ends with RestartEnemyStats; the kill sequence takes one life.
    h.s.seconds(2.6f);
    // The attack is over before the life is taken, so the ghost's reset is checked here and the
    // life count only after three more seconds.
    EXPECT_EQ(g.catchPlayerState, 0);
    EXPECT_FALSE(h.s.get<IKControl>("Hantu").ikActive);
    EXPECT_TRUE(h.agent().enabled());
    h.s.seconds(3);
    EXPECT_EQ(game.lifeCount, lives - 1);
    EXPECT_TRUE(h.s.find("LayarNyawa").activeSelf());
}

TEST(Ghost, CatchesASeenPlayerInTheOpenForOneLife) {
    House h;
    h.putPlayer({0, 1.05f, -3});
    Enemy& g = h.wake({0, 0, -9}, 0);
    GameControll& game = h.s.get<GameControll>();
    const int lives = game.lifeCount;
    ASSERT_TRUE(h.s.until([&] { return g.catchPlayerState == 1; }, 5));
    EXPECT_TRUE(h.player().locked);
    EXPECT_LE(distance(h.ghostAt(), h.s.find("Player").transform().position()), g.catchDistance);
    EXPECT_FALSE(h.agent().enabled());
    ASSERT_TRUE(h.s.until([&] { return g.catchPlayerState == 2; }, 2));
    // They face each other and her camera looks at its head.
    const Transform& camera = *h.player().cameraTransform;
    const Vec3 toHead = g.head->transform().position() - camera.position();
    EXPECT_LT(angle(camera.rotation(), lookRotation(toHead)), 4.0f);
    EXPECT_EQ(h.animator().getInt("HitID"), 0);
    h.s.frame();
    EXPECT_EQ(h.animator().currentStateName(), "Serang");
    EXPECT_TRUE(h.player().cameraAnimation->isPlaying(h.player().cameraHitAnimName));

    // One catch, one life: while she is frozen the ghost does not catch her again.
    ASSERT_TRUE(h.s.until([&] { return game.lifeCount != lives; }, 6));
    EXPECT_EQ(game.lifeCount, lives - 1);
    EXPECT_EQ(g.catchPlayerState, 0) << "the attack's end restarted it";
    // The extra time gives a second catch the chance to show itself after the ghost has restarted.
    h.s.seconds(2.5f);
    EXPECT_EQ(game.lifeCount, lives - 1);
    EXPECT_FALSE(h.s.logged("Game Over"));
}

TEST(Ghost, SeesOnlyAlongAClearRayInsideItsViewCone) {
    // The ghost stands still; she stands still too, so nothing is heard.
    struct Case {
        const char* what;
        Vec3 ghost;
        float yaw;
        Vec3 player;
        // x is the smallest and y the largest angle from straight ahead at which she is seen, in
        // degrees to either side.
        Vec2 fov;  // enemyFOV
        bool seen;
    };
    // The sideways rows come from the offsets: 4 across and 3.36 ahead is 50 degrees, 4 across and
    // 1.46 ahead is 70, either side of the limit of 60. The last two rows place seeDistance
    // between 14 and 16 units.
    const Case cases[] = {
        {"straight ahead", {0, 0, -9}, 0, {0, 1.05f, -4}, {0, 60}, true},
        {"50 degrees aside", {0, 0, -9}, 0, {4, 1.05f, -5.64f}, {0, 60}, true},
        {"70 degrees aside", {0, 0, -9}, 0, {4, 1.05f, -7.54f}, {0, 60}, false},
        {"ahead, below the cone's smallest angle", {0, 0, -9}, 0, {0, 1.05f, -4}, {10, 60}, false},
        {"behind the bed", {-6, 0, -9}, 0, {-6, 1.05f, -3}, {0, 60}, false},
        {"behind the closed door", {-3, 0, 1}, 0, {-3, 1.05f, 7}, {0, 60}, false},
        {"14 units ahead", {-12, 0, -1}, 90, {2, 1.05f, -1}, {0, 60}, true},
        {"farther than seeDistance", {-12, 0, -1}, 90, {4, 1.05f, -1}, {0, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        House h;
        h.putPlayer(c.player);
        h.s.frames(5);
        Enemy& g = h.wakeStill(c.ghost, c.yaw);
        // The cone is set before the frames that are judged. chasePlayer outlasts a sighting by
        // lostTime, so one made under another cone would still show in the second check.
        g.enemyFOV = c.fov;
        h.s.frames(3);
        EXPECT_EQ(g.seePlayer, c.seen);
        EXPECT_EQ(g.chasePlayer, c.seen);
    }
}

TEST(Ghost, CatchesOnlyASeenPlayerStandingOnTheGround) {
    {
        SCOPED_TRACE("heard right behind it, not seen");
        House h;
        // Only 1.2 units separate them, so it is the lack of a sighting, not the distance, that
        // prevents the catch.
        h.putPlayer({-5, 1.05f, -6.8f});
        h.s.frames(5);
        Enemy& g = h.wakeStill({-5, 0, -8}, 180);
        h.s.play(h.lookAt({10, 1.75f, -6.8f}) + "0 axis Vertical 0.3\n");
        h.s.seconds(0.5f);
        EXPECT_GT(lengthSquared(g.lastSawPoint), 0) << "heard";
        EXPECT_FALSE(g.seePlayer);
        EXPECT_EQ(g.catchPlayerState, 0);
    }
    {
        SCOPED_TRACE("seen in the air");
        House h;
        h.putPlayer({0, 4, -4});
        Enemy& g = h.wakeStill({0, 0, -6}, 0);
        // The reach is widened so that distance cannot be what spares her: 2 units ahead and 4 up
        // is about 4.5, already inside 6. Only canBeCatchen then holds the ghost back.
        g.catchDistance = 6;
        int airborneFrames = 0;
        ASSERT_TRUE(h.s.until(
            [&] {
                if (!h.player().canBeCatchen) {
                    ++airborneFrames;
                    EXPECT_EQ(g.catchPlayerState, 0) << "caught in the air";
                }
                return g.catchPlayerState != 0;
            },
            2));
        // Proves that the check in the loop really ran; had she landed at once, it would have
        // passed without testing anything.
        EXPECT_GT(airborneFrames, 5);
        EXPECT_TRUE(h.player().canBeCatchen) << "caught once she landed";
    }
}

TEST(Ghost, OpensTheChestItWasToldAboutAndAttacksAsInTheOpen) {
    House h;
    h.putPlayer({6, 1.05f, -4.6f});
    Enemy& g = h.wake({-4, 0, -9}, 90);
    h.s.frame();
    h.interactAt({6, 0.7f, -6});
    HidePlace& chest = h.s.get<HidePlace>("Peti");
    ASSERT_EQ(h.player().hidePlace.get(), &chest);
    ASSERT_EQ(g.playerHidePlace.get(), &chest);
    ASSERT_TRUE(h.s.until([&] { return g.searchState == 2; }, 20));
    // The chest leads to state 1, the same as a catch in the open, where the bed goes to 4.
    ASSERT_TRUE(h.s.until([&] { return g.catchPlayerState == 1; }, g.wayPointWaitTime + 0.2f));
    EXPECT_TRUE(chest.hidePlaceAnimation->isPlaying("PetiBuka")) << "the lid opens";
    EXPECT_TRUE(h.player().locked);
    ASSERT_TRUE(h.s.until([&] { return g.catchPlayerState == 2; }, 2));
    EXPECT_EQ(h.animator().getInt("HitID"), 0);
    // The IK is used for the attack at the bed; here it must stay off, along with HitID 0 for the
    // ordinary attack.
    EXPECT_FALSE(h.s.get<IKControl>("Hantu").ikActive);
}

TEST(Ghost, LetsGoOfAHidePlaceLeftWhileItWaited) {
    House h;
    h.putPlayer({-4.5f, 1.05f, -6});
    Enemy& g = h.wake({4, 0, -8}, 180);
    h.s.frame();
    h.interactAt({-6, 0.6f, -6});
    ASSERT_TRUE(h.s.until([&] { return g.searchState == 2; }, 20));
    h.s.get<HidePlace>("Ranjang").ExitHidePlace();
    h.putPlayer({7, 1.05f, 10});  // and away, out of its sight
    // This is the same span in which the bed test sees the catch happen, so a state still at 0
    // means the ghost gave up and was not merely slow.
    h.s.seconds(g.wayPointWaitTime + 0.2f);
    EXPECT_EQ(g.catchPlayerState, 0);
    EXPECT_TRUE(h.agent().enabled());
    EXPECT_FALSE(g.playerHidePlace);
    EXPECT_EQ(g.searchState, 2) << "until the next reset";
    EXPECT_FALSE(h.player().locked);
}

TEST(Ghost, ItsDoorProbeOpensALockedDoorAndOnlyRattlesAPadlockedOne) {
    struct Case {
        const char* door;
        float x;
        int state;
        const char* clip;
    };
    // Both doors end with locked false, so the state and the clip tell them apart: the first opens
    // to state 1, the padlocked one stays at 0 and only plays the rattle.
    for (const Case& c :
         {Case{"PintuKunci", -3, 1, "PintuBukaA"}, Case{"PintuGembok", 3, 0, "PintuGoyang"}}) {
        SCOPED_TRACE(c.door);
        House h;
        h.s.get<HidePlace>("Peti").Interact();
        // The ghost stands still just short of the door and faces it, so whatever happens comes
        // from its probe and not from walking a path.
        h.wakeStill({c.x, 0, 3.1f}, 0);
        h.s.frames(2);
        Door& door = h.s.get<Door>(c.door);
        EXPECT_FALSE(door.locked);
        EXPECT_EQ(door.state, c.state);
        EXPECT_EQ(h.s.get<ClipPlayer>(c.door).currentClipName(), c.clip);
    }
}

TEST(Ghost, ASightingCancelsTheWaitAtASearchedPoint) {
    House h;
    h.putPlayer({-6, 1.05f, -3});
    h.s.frames(5);
    Enemy& g = h.wake({0, 0, -9}, 90);  // facing +x, she is to its left, out of the cone
    h.s.frame();
    ASSERT_GE(g.wpID, 1) << "patrolling";
    // The point is one unit away, inside the two or so at which it counts as reached, so the
    // search begins on the next frame without a walk.
    g.CallEnemy(h.ghostAt() + Vec3{1, 0, 0});  // a point it is within reach of
    h.s.frame();
    ASSERT_EQ(g.searchState, 1);
    ASSERT_TRUE(g.isRoutineRunning("WaitPatrolTime"));
    ASSERT_FALSE(g.seePlayer);
    // From near x = 0 facing +x this is roughly 14 degrees off its view, well inside the cone, and
    // nothing stands between them.
    h.putPlayer({4, 1.05f, -8});  // in front of it
    h.s.frames(2);
    EXPECT_TRUE(g.seePlayer);
    EXPECT_EQ(g.searchState, 0);
    // The waiting routine must be stopped too, not just the state cleared, or it would still be
    // running during the chase.
    EXPECT_FALSE(g.isRoutineRunning("WaitPatrolTime"));
    EXPECT_FALSE(h.animator().getBool("Patrol"));
}

// ---- what the scene checker refuses -------------------------------------------------------------

TEST(GhostConfiguration, TheCheckerNamesTheObjectAndFieldOfAMistake) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json& enemy)> edit;
        // Matched as a part of the error text, so a row may give only the piece that matters to
        // it.
        const char* message;
    };
    // Both lists need two entries because the first is never used. An erased field and a null one
    // have to be reported alike as not set.
    const Case cases[] = {
        {"one way point", [](auto& e) { e["wayPoints"] = {"@wp1"}; },
         "object Hantu, component Enemy: field wayPoints: needs at least two way points (the first "
         "is never chosen), has 1"},
        {"no way points", [](auto& e) { e.erase("wayPoints"); },
         "field wayPoints: needs at least two"},
        {"one footstep", [](auto& e) { e["footSteps"] = {"sounds/hantu/langkah-1.wav"}; },
         "object Hantu, component Enemy: field footSteps: needs at least two clips (the first is "
         "never played), has 1"},
        {"no head", [](auto& e) { e.erase("head"); }, "component Enemy: field head: not set"},
        {"no player", [](auto& e) { e["player"] = nullptr; },
         "component Enemy: field player: not set"},
    };
    std::ifstream in(sourcePath(kHouse));
    const nlohmann::json original = nlohmann::json::parse(in);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so one mistake does not carry over into the next.
        nlohmann::json scene = original;
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "Hantu")
                for (auto& component : o["components"])
                    if (component["type"] == "Enemy") c.edit(component);
        // The same file is overwritten for each case, so it must be written before the Scenario
        // below loads it.
        folder.write("rumah.json", scene.dump());
        ScenarioOptions o;
        o.scene = (folder.root() / "rumah.json").string();
        o.dataFolder = folder / "data";
        try {
            Scenario s(o);
            // Reached only if the constructor did not throw, which means the mistake got past the
            // checker.
            ADD_FAILURE() << "the scene loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace samerti::test
