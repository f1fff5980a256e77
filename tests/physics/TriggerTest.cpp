// Trigger contacts: enter, stay every step, exit; both objects hear them; contacts end when
// either side goes away; the pairs that never count.

#include <string>
#include <vector>

#include "tests/physics/PhysicsFixture.h"

namespace samerti {
namespace {

// Writes "listener:Hook:other" for every trigger hook it gets.
class Recorder : public Component {
public:
    // Must be set before the first hook arrives, since write() uses it unchecked; listen() does
    // that.
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(Collider& other) override { write("Enter", other); }
    void onTriggerStay(Collider& other) override { write("Stay", other); }
    void onTriggerExit(Collider& other) override { write("Exit", other); }

private:
    void write(const char* hook, Collider& other) {
        // Names are copied into the line at once, so the log stays readable after either object
        // has been destroyed.
        log->push_back(object().name() + ":" + hook + ":" + other.object().name());
    }
};

// All recorders of a test append to one shared log, so the order of calls across different objects
// can be checked, not just the calls each object received.
class TriggerTest : public PhysicsFixture {
protected:
    Recorder& listen(SceneObject& o) {
        auto& r = o.add<Recorder>();
        r.log = &log;
        return r;
    }
    // A kinematic ball the test moves by hand.
    SceneObject& ball(Vec3 at) {
        SceneObject& o = world.create("ball");
        o.transform().setPosition(at);
        o.add<SphereCollider>().radius = 0.25f;
        // The body is what makes the ball count against a static trigger; being kinematic keeps
        // gravity from moving it between steps.
        o.add<Body>().isKinematic = true;
        return o;
    }
};

TEST_F(TriggerTest, BodyPassingThroughReportsEnterStayExitToBothSides) {
    SceneObject& zone = trigger("zone", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = ball({-3, 0, 0});
    listen(zone);
    listen(b);
    // A step with the ball 3 m away shows that being in the same world is not enough to be
    // reported.
    step();
    EXPECT_TRUE(log.empty());
    b.transform().setPosition({0, 0, 0});
    step();
    // The step that finds the new overlap reports an enter and no stay; stays begin with the
    // following step.
    EXPECT_EQ(log, (std::vector<std::string>{"zone:Enter:ball", "ball:Enter:zone"}));
    log.clear();
    step(3);
    // Three steps times two listeners gives 6 lines.
    EXPECT_EQ(log.size(), 6u);  // one stay per step, to each side
    EXPECT_EQ(log[0], "zone:Stay:ball");
    log.clear();
    b.transform().setPosition({3, 0, 0});
    step();
    // The step that finds the sides apart reports the exit alone, without a last stay.
    EXPECT_EQ(log, (std::vector<std::string>{"zone:Exit:ball", "ball:Exit:zone"}));
}

TEST_F(TriggerTest, FallingItemIsReportedWithItsOwnCollider) {
    // An item dropped through a volume: the other side is the body's collider itself.
    SceneObject& zone = trigger("zone", {0, 2, 0}, {2, 1, 2});
    listen(zone);
    SceneObject& item = world.create("item");
    // The volume spans y = 1.5 to 2.5. With its 0.1 m radius the sphere touches it after falling
    // 1.4 m, at about 0.53 s, and leaves after 2.6 m, at about 0.73 s. Sixty steps, 1.2 s, cover
    // both, and there is no floor to stop it.
    item.transform().setPosition({0, 4, 0});
    auto& sphere = item.add<SphereCollider>();
    sphere.radius = 0.1f;
    item.add<Body>();
    Collider* seen = nullptr;
    // The log holds only names, so this second listener keeps the address of the collider passed
    // in, to tell which collider it was.
    class Catch : public Component {
    public:
        Collider** seen = nullptr;
        void onTriggerEnter(Collider& other) override { *seen = &other; }
    };
    zone.add<Catch>().seen = &seen;
    step(60);
    EXPECT_EQ(seen, &sphere);
    EXPECT_EQ(log.front(), "zone:Enter:item");
    EXPECT_EQ(log.back(), "zone:Exit:item");
}

TEST_F(TriggerTest, EveryPhysicsStepOfAFrameReportsAStay) {
    SceneObject& zone = trigger("zone", {0, 0, 0}, {1, 1, 1});
    ball({0, 0, 0});
    listen(zone);
    // Uses up the enter, so the long frame below holds nothing but stays.
    step();
    log.clear();
    // 0.1 s split into steps of 0.02 s gives 5, and each one reports, not just the frame as a
    // whole.
    world.runFrame(0.1f);  // five physics steps
    EXPECT_EQ(log.size(), 5u);
}

enum class Ending { DestroyAtFrameEnd, DestroyNow, Deactivate, DisableCollider };
struct EndCase {
    const char* name;
    Ending ending;
    bool endTrigger;      // which side goes: the trigger or the ball
    bool goingSideHears;  // the side that goes hears its own exit
};

// The parameter comes in through WithParamInterface because TriggerTest already brings the test
// base class; TestWithParam would add a second one.
class TriggerEndTest : public TriggerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, ContactEndsWithOneExitWhenASideGoesAway) {
    const EndCase& c = GetParam();
    SceneObject& zone = trigger("zone", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = ball({0, 0, 0});
    listen(zone);
    listen(b);
    // The first step gives the enter and the second a stay, so the contact is well established
    // before it is ended.
    step(2);
    log.clear();
    SceneObject& going = c.endTrigger ? zone : b;
    SceneObject& staying = c.endTrigger ? b : zone;
    switch (c.ending) {
    case Ending::DestroyAtFrameEnd: world.destroy(going); break;
    case Ending::DestroyNow: world.destroyNow(going); break;
    case Ending::Deactivate: going.setActive(false); break;
    // Only the collider goes: the object and its Recorder stay active, which is why these cases
    // expect the going side to hear its exit too.
    case Ending::DisableCollider: going.get<Collider>().setEnabled(false); break;
    }
    // More steps than the ending needs, so a repeated exit would also land in the log.
    step(3);
    // The name of the going side is spelled out rather than read from the object, because going
    // may refer to a destroyed object by now.
    std::vector<std::string> expected{staying.name() +
                                      ":Exit:" + std::string(c.endTrigger ? "zone" : "ball")};
    if (c.goingSideHears)
        expected.push_back(std::string(c.endTrigger ? "zone:Exit:ball" : "ball:Exit:zone"));
    // A destroy at the end of the frame leaves this frame's stays before the exit.
    std::erase_if(log, [](const std::string& line) { return line.find(":Stay:") != line.npos; });
    // Sorting leaves the order of the two exits open but keeps duplicates, so a second exit still
    // fails the comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TriggerEndTest,
    ::testing::Values(EndCase{"TriggerDestroyed", Ending::DestroyAtFrameEnd, true, false},
                      EndCase{"BallDestroyed", Ending::DestroyAtFrameEnd, false, false},
                      EndCase{"TriggerDestroyedNow", Ending::DestroyNow, true, false},
                      EndCase{"BallDestroyedNow", Ending::DestroyNow, false, false},
                      EndCase{"TriggerDeactivated", Ending::Deactivate, true, false},
                      EndCase{"BallDeactivated", Ending::Deactivate, false, false},
                      EndCase{"TriggerColliderDisabled", Ending::DisableCollider, true, true},
                      EndCase{"BallColliderDisabled", Ending::DisableCollider, false, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ReactivatedObjectEntersAgain) {
    SceneObject& zone = trigger("zone", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = ball({0, 0, 0});
    listen(zone);
    step();
    b.setActive(false);
    // Lets the exit happen and then be cleared from the log, so what follows can only come from
    // the reactivation.
    step();
    log.clear();
    b.setActive(true);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"zone:Enter:ball"}));
}

TEST_F(TriggerTest, MoverWalkingIntoAVolumeIsReported) {
    floor();
    SceneObject& win = trigger("menang", {0, 1, 3}, {2, 2, 1});
    listen(win);
    CharacterMover& m = mover({0, 0, 0});
    listen(m.object());
    // The volume's near face is at z = 2.5 and 40 moves of 0.1 m allow up to 4 m, so the limit
    // only ends the loop if nothing is reported. The small downward part presses the mover to the
    // floor.
    for (int i = 0; i < 40 && log.empty(); ++i) {
        m.move({0, -0.1f, 0.1f});
        step();
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "menang:Enter:Player");
    EXPECT_EQ(log[1], "Player:Enter:menang");
}

TEST_F(TriggerTest, StaticTriggerMovedOntoAMoverReportsStayEveryStep) {
    // A ghost moved by its own script, without a body, touching the player.
    floor();
    SceneObject& ghost = trigger("kuntilanak", {5, 1, 0}, {0.6f, 2, 0.6f});
    ghost.setTag("kuntil");
    CharacterMover& m = mover({0, 0, 0});
    listen(m.object());
    step();
    // At x = 0.5 the 0.6 m wide ghost covers x = 0.2 to 0.8, which reaches the mover standing at
    // 0. Four steps then give one enter and three stays, logged by the player alone.
    ghost.transform().setPosition({0.5f, 1, 0});
    step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"Player:Enter:kuntilanak", "Player:Stay:kuntilanak",
                                             "Player:Stay:kuntilanak", "Player:Stay:kuntilanak"}));
}

TEST_F(TriggerTest, PairsWithoutABodyOrMoverAndPairsKeptApartNeverTouch) {
    SceneObject& zone = trigger("zone", {0, 0, 0}, {4, 4, 4});
    listen(zone);
    box("wall", {0, 0, 0}, {1, 1, 1});  // static inside the static trigger
    SceneObject& b = ball({1, 0, 0});
    // The ball has a body and overlaps the zone, so the layer setting is the one thing keeping
    // this pair apart.
    b.setLayer(9);
    physics.setLayersCollide(0, 9, false);
    step(3);
    EXPECT_TRUE(log.empty());
    physics.setLayersCollide(0, 9, true);
    // Allowing the layers again while the two already overlap counts as a new contact, so it
    // starts with an enter.
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"zone:Enter:ball"}));
}

TEST_F(TriggerTest, CallbacksComeInRegistrationOrder) {
    SceneObject& a = trigger("a", {0, 0, 0}, {1, 1, 1});
    SceneObject& z = trigger("z", {0, 0, 0}, {1, 1, 1});
    // Listeners are added in the opposite order to the triggers. The expected log still has a
    // before z, so the order follows the triggers' creation and not that of the listeners; within
    // one trigger, the ball created first comes first.
    listen(z);
    listen(a);
    SceneObject& first = ball({0, 0, 0});
    first.setName("first");
    SceneObject& second = ball({0, 0, 0});
    second.setName("second");
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:Enter:first", "a:Enter:second", "z:Enter:first",
                                             "z:Enter:second"}));
}

}  // namespace
}  // namespace samerti
