// AnimStateMachine: transitions on each kind of condition, triggers, exit times, cross-fades,
// parameter names, the look-at hook, and controller files that are turned away.

#include <functional>
#include <ostream>

#include "AnimFixture.h"

namespace samerti::test {
namespace {

// The hunting ghost's machine in miniature. Each clip puts the object at its own x, so the pose
// shows which state set it.
const char* kController = R"({
  "parameters": [
    {"name": "Magnitude", "type": "float"},
    {"name": "Patrol", "type": "bool"},
    {"name": "Grounded", "type": "bool", "default": true},
    {"name": "HitID", "type": "int"},
    {"name": "HitPlayer", "type": "trigger"}
  ],
  "states": [
    {"name": "idle", "clip": "clips/idle.json", "transitions": [
      {"to": "walk", "duration": 0.5,
       "conditions": [{"parameter": "Magnitude", "mode": "greater", "value": 0.1}]},
      {"to": "fall", "conditions": [{"parameter": "Grounded", "mode": "ifNot"}]}]},
    {"name": "walk", "clip": "clips/walk.json", "transitions": [
      {"to": "idle", "conditions": [{"parameter": "Magnitude", "mode": "less", "value": 0.1}]}]},
    {"name": "search", "clip": "clips/idle.json"},
    {"name": "fall"},
    {"name": "attack0", "clip": "clips/attack.json",
     "transitions": [{"to": "idle", "exitTime": 1}]},
    {"name": "attack1", "clip": "clips/attack.json",
     "transitions": [{"to": "idle", "exitTime": 1}]}
  ],
  "anyState": [
    {"to": "attack0", "conditions": [{"parameter": "HitPlayer", "mode": "trigger"},
                                     {"parameter": "HitID", "mode": "equals", "value": 0}]},
    {"to": "attack1", "conditions": [{"parameter": "HitPlayer", "mode": "trigger"},
                                     {"parameter": "HitID", "mode": "notEquals", "value": 0}]},
    {"to": "search", "conditions": [{"parameter": "Patrol", "mode": "if"}]}
  ]
})";

// Puts a machine running kController on an object called Enemy. The object's x tells which clip is
// posing it: 0 for idle and search, which share a file, 1 for walk and 2 for either attack. States
// with the same x can only be told apart by name.
class Machine : public AnimWorld {
protected:
    // The AnimWorld base registers the types before these members are built. The clip files are
    // written ahead of the controller because loading a controller also loads the clips its states
    // name, and a missing one makes that load fail.
    Machine() : enemy(world.create("Enemy")), machine(enemy.add<AnimStateMachine>()) {
        assets.write("clips/idle.json", R"({"length": 1, "loop": true, "tracks": [
            {"property": "localPosition", "keys": [[0, [0, 0, 0]]]}]})");
        assets.write("clips/walk.json", R"({"length": 1, "loop": true, "tracks": [
            {"property": "localPosition", "keys": [[0, [1, 0, 0]]]}]})");
        // Plays once. Its event sits exactly at the end, 0.5 s, which steps of 0.125 s reach on
        // the fourth frame without rounding error.
        assets.write("clips/attack.json", R"({"length": 0.5, "tracks": [
            {"property": "localPosition", "keys": [[0, [2, 0, 0]]]}],
            "events": [{"time": 0.5, "operation": "Note", "argument": "hit done"}]})");
        assets.write("controllers/hantu.json", kController);
        machine.setController(load<AnimController>("controllers/hantu.json"));
    }
    [[nodiscard]] float x() const { return enemy.transform().localPosition().x; }

    SceneObject& enemy;
    AnimStateMachine& machine;
};

// One row of the table below: set changes parameters while the machine rests in idle, and state is
// the name expected one frame later.
struct TransitionCase {
    const char* what;
    std::function<void(AnimStateMachine&)> set;
    const char* state;
};
// Names the case in failure messages.
void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.what; }

class Transitions : public Machine, public ::testing::WithParamInterface<TransitionCase> {};

// The first frame shows that the defaults alone move nothing: Grounded starts true, so fall is not
// taken, and no trigger is set. The setters just store values and the conditions are read during a
// frame, so one more frame shows the result.
TEST_P(Transitions, FollowTheirConditions) {
    world.runFrame(0.125f);
    ASSERT_EQ(machine.currentStateName(), "idle");
    GetParam().set(machine);
    world.runFrame(0.125f);
    EXPECT_EQ(machine.currentStateName(), GetParam().state) << GetParam().what;
}

// The walk row expects the new name after one frame although that transition lasts 0.5 s, because
// currentStateName() gives the target as soon as the fade begins.
INSTANTIATE_TEST_SUITE_P(
    AnimStateMachine, Transitions,
    ::testing::Values(
        TransitionCase{"float above its threshold",
                       [](AnimStateMachine& m) { m.setFloat("Magnitude", 0.5f); }, "walk"},
        TransitionCase{"float at its threshold (greater is strict)",
                       [](AnimStateMachine& m) { m.setFloat("Magnitude", 0.1f); }, "idle"},
        TransitionCase{"bool for ifNot", [](AnimStateMachine& m) { m.setBool("Grounded", false); },
                       "fall"},
        TransitionCase{"bool for if, from any state",
                       [](AnimStateMachine& m) { m.setBool("Patrol", true); }, "search"},
        TransitionCase{"trigger with int equals",
                       [](AnimStateMachine& m) { m.setTrigger("HitPlayer"); }, "attack0"},
        TransitionCase{"trigger with int notEquals",
                       [](AnimStateMachine& m) {
                           // HitID 2 fails attack0's equals 0 and meets attack1's notEquals 0.
                           // Both transitions wait for the same trigger, so the int picks the
                           // attack.
                           m.setInt("HitID", 2);
                           m.setTrigger("HitPlayer");
                       },
                       "attack1"},
        TransitionCase{"int alone takes no transition",
                       [](AnimStateMachine& m) { m.setInt("HitID", 2); }, "idle"},
        TransitionCase{"any-state transitions come before the state's own",
                       [](AnimStateMachine& m) {
                           // Two ways out of idle are open here: 0.5 is above 0.1 for walk, and
                           // the trigger with HitID still 0 suits attack0. The anyState list is
                           // looked at first, so attack0 wins.
                           m.setFloat("Magnitude", 0.5f);
                           m.setTrigger("HitPlayer");
                       },
                       "attack0"},
        TransitionCase{"a reset trigger takes nothing",
                       [](AnimStateMachine& m) {
                           // Transitions are weighed during a frame, not when a trigger is set, so
                           // the reset still comes in time to withdraw it.
                           m.setTrigger("HitPlayer");
                           m.resetTrigger("HitPlayer");
                       },
                       "idle"}));

// Time in the attack starts with the frame that enters it: frame one ends at 0.125 s and frame
// four at 0.5 s, where the event fires. The exit is taken at the start of the next step, so the
// state still reads attack0 after frame four and changes in frame five.
TEST_F(Machine, TriggerIsUsedOnceAndExitTimeEndsTheState) {
    Listener& listener = enemy.add<Listener>();
    machine.setTrigger("HitPlayer");
    machine.setTrigger("HitPlayer");  // set twice before a frame: still one attack
    world.runFrame(0.125f);
    EXPECT_EQ(machine.currentStateName(), "attack0");
    // Taking the transition clears the trigger. Were it left set, the machine would attack again
    // once it was back in idle.
    EXPECT_FALSE(machine.getTrigger("HitPlayer"));
    EXPECT_EQ(x(), 2);

    frames(3, 0.125f);  // the 0.5 s clip reaches its end and fires its last event
    EXPECT_EQ(machine.currentStateName(), "attack0");
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"hit done"}));
    world.runFrame(0.125f);  // exitTime 1: one clip length played
    EXPECT_EQ(machine.currentStateName(), "idle");
    frames(4, 0.125f);
    EXPECT_EQ(machine.currentStateName(), "idle");
    EXPECT_EQ(listener.heard.size(), 1u);
}

// Patrol stays true, so the condition for search holds in all four frames. Entering again each
// time would leave the state's time at 0.125 s; 4 x 0.125 = 0.5 s shows that search was entered
// once.
TEST_F(Machine, AnyStateTransitionDoesNotReenterTheCurrentState) {
    machine.setBool("Patrol", true);
    frames(4, 0.125f);
    EXPECT_EQ(machine.currentStateName(), "search");
    EXPECT_FLOAT_EQ(machine.stateTime(), 0.5f);
}

// The fade from idle (x 0) to walk (x 1) takes 0.5 s, and the frame that starts it already counts.
// Each frame of 0.125 s is a quarter of the way, so x goes 0.25, 0.5, 0.75, 1 and the fade is over
// after the fourth.
TEST_F(Machine, TransitionDurationCrossFadesFromThePresentPose) {
    world.runFrame(0.125f);
    machine.setFloat("Magnitude", 1);
    world.runFrame(0.125f);
    EXPECT_TRUE(machine.isInTransition());
    EXPECT_FLOAT_EQ(x(), 0.25f);
    world.runFrame(0.125f);
    EXPECT_FLOAT_EQ(x(), 0.5f);
    frames(2, 0.125f);
    EXPECT_FALSE(machine.isInTransition());
    EXPECT_FLOAT_EQ(x(), 1);
    machine.setFloat("Magnitude", 0);
    world.runFrame(0.125f);  // walk -> idle has no duration: at once
    EXPECT_EQ(machine.currentStateName(), "idle");
    EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(Machine, PlayAndCrossFadeByStateName) {
    machine.setFloat("Magnitude", 1);  // keeps walk from going back to idle
    EXPECT_TRUE(machine.play("walk"));
    world.runFrame(0.125f);
    EXPECT_EQ(x(), 1);
    // The next frame covers half of the 0.25 s fade, so x lies midway between walk's 1 and
    // attack's 2.
    EXPECT_TRUE(machine.crossFade("attack0", 0.25f));
    world.runFrame(0.125f);
    EXPECT_FLOAT_EQ(x(), 1.5f);

    // A failed play() returns false and logs once for the same name. The cross-fade is still
    // halfway at this point, and its target stays the current state.
    LogCapture log;
    EXPECT_FALSE(machine.play("lari"));
    EXPECT_FALSE(machine.play("lari"));
    EXPECT_EQ(log.count("no state 'lari'"), 1);
    EXPECT_EQ(machine.currentStateName(), "attack0");
}

// The warning is given once for a name, so two writes to Magnitud log one message. A setter of the
// wrong type does not convert: HitID keeps its 0 after setFloat. Reading an unknown bool gives
// false.
TEST_F(Machine, UnknownOrMismatchedParametersWarnOnceAndDoNothing) {
    LogCapture log;
    machine.setFloat("Magnitud", 1);
    machine.setFloat("Magnitud", 2);
    machine.setFloat("HitID", 1);
    EXPECT_FALSE(machine.getBool("Nope"));
    EXPECT_EQ(log.count("no parameter 'Magnitud'"), 1);
    EXPECT_EQ(log.count("setFloat on parameter 'HitID', which is an int"), 1);
    EXPECT_EQ(log.count("no parameter 'Nope'"), 1);
    EXPECT_EQ(machine.getInt("HitID"), 0);
    EXPECT_TRUE(machine.getBool("Grounded"));  // its default
    world.runFrame(0.125f);
    EXPECT_EQ(machine.currentStateName(), "idle");
}

// The enemy's look-at companion: looks at lookObj while ikActive, sets nothing otherwise.
class Gaze : public Component {
public:
    Ref<SceneObject> lookObj;
    bool ikActive = true;
    // Counted before the early return, so it also shows that the machine goes on asking while
    // ikActive is false.
    int asked = 0;
    void onLookAt(AnimStateMachine& m) override {
        ++asked;
        if (!ikActive || !lookObj) return;
        // Has to be repeated in each call, because the weights last for one frame.
        m.setLookAtWeight(1, 1, 1, 1, 1);
        m.setLookAtPosition(lookObj->transform().position());
    }
};

// The idle clip holds the enemy at the origin, so the head is at (0, 1.5, 0) and the target at (3,
// 1.5, 0). Their difference has just an x part, so full weight must turn the head's forward to
// Vec3::right().
TEST_F(Machine, LookAtIsAskedEveryFrameAndTurnsTheHead) {
    Transform& head =
        world.create("Kepala", &world.create("Badan", &enemy.transform()).transform()).transform();
    head.setLocalPosition({0, 1.5f, 0});
    SceneObject& player = world.create("Player");
    player.transform().setPosition({3, 1.5f, 0});  // to the enemy's right
    Gaze& gaze = enemy.add<Gaze>();
    gaze.lookObj = &player;
    machine.lookBone = "Badan/Kepala";

    frames(3, 0.125f);
    EXPECT_EQ(gaze.asked, 3);
    EXPECT_FLOAT_EQ(machine.lookAt().weight, 1);
    EXPECT_EQ(machine.lookAt().position, (Vec3{3, 1.5f, 0}));
    EXPECT_TRUE(approximatelyEqual(head.forward(), Vec3::right()));

    gaze.ikActive = false;  // weights last one frame: the head goes back to its pose
    world.runFrame(0.125f);
    EXPECT_EQ(gaze.asked, 4);
    EXPECT_EQ(machine.lookAt().weight, 0);
    // No clip here has a track for the head, so its return to the identity rotation does not come
    // from a clip writing over the look-at.
    EXPECT_TRUE(approximatelyEqual(head.localRotation(), Quat::identity()));
}

// The controller gives no defaultState, and idle, the first in its list, is current once the scene
// is loaded, before a frame has run. The reflected names begin with a capital (SetTrigger, Play)
// where the C++ methods do not.
TEST_F(AnimWorld, SceneFileConfiguresTheMachineAndOperationsAreCallableByName) {
    assets.write("clips/idle.json", R"({"length": 1, "loop": true})");
    assets.write("controllers/orang.json", R"({"parameters": [{"name": "Buka", "type": "trigger"}],
        "states": [{"name": "idle", "clip": "clips/idle.json"},
                   {"name": "bukabatin", "clip": "clips/idle.json"}],
        "anyState": [{"to": "bukabatin",
                      "conditions": [{"parameter": "Buka", "mode": "trigger"}]}]})");
    assets.write("scenes/hutan.json", R"({"objects": [{"name": "orangmuslim", "components": [
        {"type": "AnimStateMachine", "controller": "controllers/orang.json", "speed": 0.5}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("hutan"));
    AnimStateMachine& m = world.find("orangmuslim")->get<AnimStateMachine>();
    EXPECT_EQ(m.currentStateName(), "idle");

    const TypeInfo* type = Types::find("AnimStateMachine");
    ASSERT_NE(type, nullptr);
    // The span passed to call points at this variable, so it must be a named value that outlives
    // the call.
    const Value trigger = std::string("Buka");
    type->method("SetTrigger")->call(m, std::span<const Value>(&trigger, 1));
    // The trigger takes effect in this frame, and the same frame's 0.25 s at speed 0.5 already
    // counts toward the new state, giving 0.125 s.
    world.runFrame(0.25f);
    EXPECT_EQ(m.currentStateName(), "bukabatin");
    EXPECT_FLOAT_EQ(m.stateTime(), 0.125f);  // at the machine's speed 0.5
    const Value idle = std::string("idle");
    type->method("Play")->call(m, std::span<const Value>(&idle, 1));
    EXPECT_EQ(m.currentStateName(), "idle");
}

// One controller text and the fault it must be refused for. The fault need only be part of the
// error, so a row can leave out the end of a long message.
struct BadController {
    const char* what;
    const char* text;
    const char* fault;
};
// Names the case in failure messages.
void PrintTo(const BadController& c, std::ostream* out) { *out << c.what; }

class BadControllerFile : public AnimWorld, public ::testing::WithParamInterface<BadController> {};

// idle.json is written for every row so that a row naming it fails for its own fault and not for a
// missing clip. The load goes to the world directly because the fixture's load() would report the
// expected failure as a test failure.
TEST_P(BadControllerFile, IsRejectedNamingTheFileAndTheFault) {
    assets.write("clips/idle.json", R"({"length": 1, "loop": true})");
    assets.write("controllers/rusak.json", GetParam().text);
    const Result<Asset<AnimController>> loaded =
        world.assets().load<AnimController>("controllers/rusak.json");
    ASSERT_FALSE(loaded);
    const std::string& error = loaded.error();
    EXPECT_NE(error.find("asset controllers/rusak.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

// Indices in the expected texts count from 0, so transitions[0].conditions[0] is the first
// condition of the first transition. The misspelt key differs from anyState by one capital: keys
// are matched exactly, and an unknown one is refused, not ignored.
INSTANTIATE_TEST_SUITE_P(
    AnimStateMachine, BadControllerFile,
    ::testing::Values(
        BadController{"no states", R"({"states": []})", "a controller needs at least one state"},
        BadController{"misspelt key", R"({"states": [{"name": "idle"}], "anystate": []})",
                      "unknown key 'anystate'"},
        BadController{"unknown parameter type",
                      R"({"parameters": [{"name": "A", "type": "double"}],
                          "states": [{"name": "idle"}]})",
                      "parameters[0].type: expected float, int, bool or trigger"},
        BadController{"default of the wrong kind",
                      R"({"parameters": [{"name": "A", "type": "int", "default": 0.5}],
                          "states": [{"name": "idle"}]})",
                      "parameters[0].default: expected an integer"},
        BadController{"parameter twice",
                      R"({"parameters": [{"name": "A", "type": "int"},
                                         {"name": "A", "type": "bool"}],
                          "states": [{"name": "idle"}]})",
                      "a parameter called 'A' already exists"},
        BadController{"state twice", R"({"states": [{"name": "idle"}, {"name": "idle"}]})",
                      "a state called 'idle' already exists"},
        BadController{"missing clip",
                      R"({"states": [{"name": "idle", "clip": "clips/tiada.json"}]})",
                      "state idle: clip: asset clips/tiada.json: no such file"},
        BadController{"transition to nowhere",
                      R"({"states": [{"name": "idle", "clip": "clips/idle.json",
                          "transitions": [{"to": "lari", "exitTime": 1}]}]})",
                      "state idle: transitions[0].to: no state is called 'lari'"},
        BadController{"transition that could never wait",
                      R"({"states": [{"name": "idle", "transitions": [{"to": "idle"}]}]})",
                      "a transition needs conditions or an exitTime"},
        BadController{"exit time on a state without a clip",
                      R"({"states": [{"name": "idle",
                                      "transitions": [{"to": "idle", "exitTime": 1}]}]})",
                      "state idle has no clip to time"},
        BadController{"exit time on any state",
                      R"({"states": [{"name": "idle"}],
                          "anyState": [{"to": "idle", "exitTime": 1}]})",
                      "anyState[0].exitTime: an anyState transition has no state to exit"},
        BadController{"condition on an unknown parameter",
                      R"({"states": [{"name": "idle", "transitions": [{"to": "idle",
                          "conditions": [{"parameter": "Speed", "mode": "greater",
                                          "value": 1}]}]}]})",
                      "state idle: transitions[0].conditions[0]: unknown parameter 'Speed'"},
        BadController{"mode that does not suit the parameter",
                      R"({"parameters": [{"name": "Patrol", "type": "bool"}],
                          "states": [{"name": "idle", "transitions": [{"to": "idle",
                          "conditions": [{"parameter": "Patrol", "mode": "greater",
                                          "value": 1}]}]}]})",
                      "mode greater suits float and int parameters; Patrol is a bool"},
        BadController{"equals on a float",
                      R"({"parameters": [{"name": "M", "type": "float"}],
                          "states": [{"name": "idle", "transitions": [{"to": "idle",
                          "conditions": [{"parameter": "M", "mode": "equals", "value": 1}]}]}]})",
                      "mode equals suits int parameters; M is a float"},
        BadController{"unknown mode",
                      R"({"parameters": [{"name": "M", "type": "float"}],
                          "states": [{"name": "idle", "transitions": [{"to": "idle",
                          "conditions": [{"parameter": "M", "mode": "above", "value": 1}]}]}]})",
                      "conditions[0].mode: expected greater, less"},
        BadController{"unknown default state",
                      R"({"states": [{"name": "idle"}], "defaultState": "walk"})",
                      "defaultState: no state is called 'walk'"}));

// The fault lies two steps below the scene: it names a controller, whose state names a clip that
// does not exist. loadNow just returns false, so the reason has to be in the log, naming
// controller, state and clip.
TEST_F(AnimWorld, SceneNamingABadControllerFailsWithTheControllerFile) {
    assets.write("controllers/rusak.json",
                 R"({"states": [{"name": "idle", "clip": "clips/tiada.json"}]})");
    assets.write("scenes/rumah.json", R"({"objects": [{"name": "Enemy", "components": [
        {"type": "AnimStateMachine", "controller": "controllers/rusak.json"}]}]})");
    LogCapture log;
    EXPECT_FALSE(world.scenes().loadNow("rumah"));
    EXPECT_TRUE(
        log.contains("asset controllers/rusak.json: state idle: clip: asset "
                     "clips/tiada.json: no such file",
                     LogLevel::Error));
}

}  // namespace
}  // namespace samerti::test
