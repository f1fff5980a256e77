// ClipPlayer in a running world: what clips set, when events fire, how play, stop and the end
// of a clip behave, and what time scale 0 does.

#include <ostream>

#include "AnimFixture.h"

namespace samerti::test {
namespace {

using Heard = std::vector<std::string>;

// Events a, b, c, d, e at each quarter of one second, naming themselves through Note.
std::string markedClip(bool loop) {
    // Both ends carry an event, so when the clip loops, e and then a are due at the same moment of
    // each wrap.
    return std::string(R"({"length": 1, "loop": )") + (loop ? "true" : "false") + R"(, "events": [
        {"time": 0, "operation": "Note", "argument": "a"},
        {"time": 0.25, "operation": "Note", "argument": "b"},
        {"time": 0.5, "operation": "Note", "argument": "c"},
        {"time": 0.75, "operation": "Note", "argument": "d"},
        {"time": 1, "operation": "Note", "argument": "e"}]})";
}

struct EventCase {
    const char* what;
    bool loop;
    float speed;
    std::vector<float> frames;  // seconds of each frame
    Heard heard;                // "|" closes each frame
};
// Names the case in failure messages.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

class ClipEvents : public AnimWorld, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ClipEvents, FireOnceEachInTimeOrder) {
    const EventCase& c = GetParam();
    SceneObject& o = world.create("Hantu");
    Listener& listener = o.add<Listener>();
    ClipPlayer& player = o.add<ClipPlayer>();
    player.clips = {clip("marked", markedClip(c.loop))};
    player.speed = c.speed;
    ASSERT_TRUE(player.play("marked"));
    for (float seconds : c.frames) {
        world.runFrame(seconds);
        listener.heard.push_back("|");
    }
    EXPECT_EQ(listener.heard, c.heard) << c.what;
}

// An event fires in the frame whose time reaches it, the end included: b at 0.25 comes with the
// second frame of 0.125 s, not the third. The first frame also takes in the event at 0. In the
// wrapping row, 0.875 + 0.25 = 1.125 s passes e at 1 and a of the next lap, but not b. At speed 2,
// frames of 0.25 s reach 0.5 and then 1, so the third has nothing left.
INSTANTIATE_TEST_SUITE_P(
    ClipPlayer, ClipEvents,
    ::testing::Values(
        EventCase{"small frames, then past the end",
                  false,
                  1,
                  {0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f},
                  {"a", "|", "b", "|", "|", "c", "|", "|", "d", "|", "|", "e", "|", "|"}},
        EventCase{"one frame jumps over three events",
                  false,
                  1,
                  {0.125f, 0.625f, 0.5f},
                  {"a", "|", "b", "c", "d", "|", "e", "|"}},
        EventCase{"a looping clip wraps within a frame",
                  true,
                  1,
                  {0.875f, 0.25f},
                  {"a", "b", "c", "d", "|", "e", "a", "|"}},
        EventCase{"one frame covers two laps",
                  true,
                  1,
                  {2.125f},
                  {"a", "b", "c", "d", "e", "a", "b", "c", "d", "e", "a", "|"}},
        EventCase{"speed 2 passes twice the events per frame",
                  false,
                  2,
                  {0.25f, 0.25f, 0.25f},
                  {"a", "b", "c", "|", "d", "e", "|", "|"}}));

class ClipPlayback : public AnimWorld {
protected:
    // leaf is a child of door, so the track path Daun, read from the player's object, finds it;
    // the empty path means the door itself. Members are built in declared order, which puts door
    // ahead of the two that need it.
    ClipPlayback()
        : door(world.create("Pintu")),
          leaf(world.create("Daun", &door.transform())),
          player(door.add<ClipPlayer>()) {
        // Moves the leaf up, turns it a full circle and grows the door, over one second.
        player.clips = {clip("buka", R"({"length": 1, "tracks": [
            {"path": "Daun", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 2, 0]]]},
            {"path": "Daun", "property": "localRotation",
             "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]},
            {"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})"),
                        clip("goyang", R"({"length": 2, "loop": true, "tracks": [
            {"path": "Daun", "property": "localPosition",
             "keys": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}]})")};
    }
    SceneObject& door;
    SceneObject& leaf;
    ClipPlayer& player;
};

TEST_F(ClipPlayback, SetsInterpolatedValuesOnTheObjectAndItsChildren) {
    player.play("buka");
    frames(2, 0.25f);
    EXPECT_TRUE(approximatelyEqual(leaf.transform().localPosition(), {0, 1, 0}));
    // Euler keys blend the angles: halfway through 0 -> 360 is a half turn, not no turn.
    EXPECT_TRUE(approximatelyEqual(leaf.transform().localRotation(), Quat::euler(0, 180, 0)));
    EXPECT_TRUE(approximatelyEqual(door.transform().localScale(), {2, 2, 2}));
    EXPECT_FLOAT_EQ(player.time(), 0.5f);
}

// Five frames make 1.25 s, past the clip's 1 s. The values of the last keys hold, and the clip's
// name can still be read although nothing plays.
TEST_F(ClipPlayback, NonLoopingClipHoldsItsLastFrameAndStops) {
    player.play("buka");
    frames(5, 0.25f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentClipName(), "buka");
    EXPECT_TRUE(approximatelyEqual(leaf.transform().localPosition(), {0, 2, 0}));
    EXPECT_TRUE(approximatelyEqual(door.transform().localScale(), {3, 3, 3}));

    leaf.transform().setLocalPosition({5, 5, 5});  // a stopped player writes nothing more
    frames(2, 0.25f);
    EXPECT_EQ(leaf.transform().localPosition(), (Vec3{5, 5, 5}));
}

// A play() for the clip that is already playing is ignored: time goes on from 0.5 to 0.75. After
// another clip, after stop() and after the clip's end, the next frame gives 0.25, one frame from
// the start.
TEST_F(ClipPlayback, PlayStartsOverUnlessTheClipIsPlaying) {
    player.play("buka");
    frames(2, 0.25f);
    player.play("buka");  // asked again while it plays, as the walking camera does every step
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.75f);

    player.play("goyang");
    EXPECT_TRUE(player.isPlaying("goyang"));
    EXPECT_FALSE(player.isPlaying("buka"));
    world.runFrame(0.25f);
    player.play("buka");  // another clip was playing: from the start
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.25f);

    player.stop();
    EXPECT_FALSE(player.isPlaying());
    player.play("buka");  // stopped: from the start
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.25f);

    frames(4, 0.25f);
    ASSERT_FALSE(player.isPlaying());
    player.play("buka");  // finished: from the start
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.25f);
    EXPECT_TRUE(approximatelyEqual(leaf.transform().localPosition(), {0, 0.5f, 0}));
}

// A name that is not found returns false without disturbing the clip that plays, and asking twice
// logs once.
TEST_F(ClipPlayback, UnknownClipChangesNothingAndWarnsOnce) {
    player.play("goyang");
    LogCapture log;
    EXPECT_FALSE(player.play("tutup"));
    EXPECT_FALSE(player.play("tutup"));
    EXPECT_EQ(log.count("no clip 'tutup'"), 1);
    EXPECT_TRUE(player.isPlaying("goyang"));
}

// The clip loops, so time leaking through would show: ten frames of 0.25 s would run two and a
// half laps and fire more events. Back at scale 1, 0.125 + 0.25 = 0.375 s passes b and does not
// fire a again.
TEST_F(ClipPlayback, TimeScaleZeroHoldsClipAndEvents) {
    Listener& listener = door.add<Listener>();
    player.clips.push_back(clip("marked", markedClip(true)));
    player.play("marked");
    world.runFrame(0.125f);
    EXPECT_EQ(listener.heard, (Heard{"a"}));

    world.time().setTimeScale(0);
    frames(10, 0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.125f);
    EXPECT_EQ(listener.heard, (Heard{"a"}));

    world.time().setTimeScale(1);
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(player.time(), 0.375f);
    EXPECT_EQ(listener.heard, (Heard{"a", "b"}));
}

// The speed is kept for the clip's name and can be set before it plays: 0.5 s at 0.5 gives 0.25 s.
// goyang has none set, so its frame counts in full.
TEST_F(ClipPlayback, ClipSpeedAppliesWheneverThatClipPlays) {
    player.setClipSpeed("buka", 0.5f);
    player.play("buka");
    world.runFrame(0.5f);
    EXPECT_FLOAT_EQ(player.time(), 0.25f);
    player.play("goyang");
    world.runFrame(0.5f);
    EXPECT_FLOAT_EQ(player.time(), 0.5f);
    EXPECT_FLOAT_EQ(player.clipSpeed("buka"), 0.5f);
    EXPECT_FLOAT_EQ(player.clipSpeed("goyang"), 1);
}

// One call searches both the default clip and the list. An unknown name gives 0 with a warning, so
// a caller waiting that long would not wait at all.
TEST_F(AnimWorld, ClipLengthIsKnownByNameIncludingTheDefaultClip) {
    ClipPlayer& player = world.create("Fade").add<ClipPlayer>();
    player.clip = clip("Fade", R"({"length": 1.5})");
    player.clips = {clip("FadeIn", R"({"length": 0.5})")};
    EXPECT_FLOAT_EQ(player.clipLength("Fade"), 1.5f);
    EXPECT_FLOAT_EQ(player.clipLength("FadeIn"), 0.5f);
    LogCapture log;
    EXPECT_EQ(player.clipLength("FadeOut"), 0);
    EXPECT_TRUE(log.contains("no clip 'FadeOut'", LogLevel::Warning));
}

// At half time the alpha track writes 0.5. The colour track blends all four channels: #000000 has
// alpha 1, so on the way to [1, 1, 1, 0] each channel stands at 0.5.
TEST_F(AnimWorld, TintTracksSetColourAndAlphaThroughTintable) {
    SceneObject& screen = world.create("Blood");
    Swatch& image = world.create("Gambar", &screen.transform()).add<Swatch>();
    Swatch& text = world.create("Teks", &screen.transform()).add<Swatch>();
    // Not the default white, so that an alpha track that also rewrote the colour would be noticed.
    image.colour = Color::red();
    ClipPlayer& player = screen.add<ClipPlayer>();
    player.clips = {clip("pulse", R"({"length": 1, "tracks": [
        {"path": "Gambar", "property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Teks", "property": "colour", "keys": [[0, "#000000"], [1, [1, 1, 1, 0]]]}]})")};
    player.play("pulse");
    world.runFrame(0.5f);
    EXPECT_EQ(image.colour, (Color{1, 0, 0, 0.5f}));  // only the alpha moves
    EXPECT_EQ(text.colour, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

// On and off are not blended: false holds until the key at 0.5 s, and true applies from that very
// time. The player sits on the root, because a player stops when its own object is switched off.
TEST_F(AnimWorld, ActiveTrackSwitchesAChildInSteps) {
    SceneObject& root = world.create("Lampu");
    SceneObject& glow = world.create("Cahaya", &root.transform());
    ClipPlayer& player = root.add<ClipPlayer>();
    player.clips = {clip("kedip", R"({"length": 1, "tracks": [
        {"path": "Cahaya", "property": "active", "keys": [[0, false], [0.5, true]]}]})")};
    player.play("kedip");
    world.runFrame(0.25f);
    EXPECT_FALSE(glow.activeSelf());
    world.runFrame(0.25f);
    EXPECT_TRUE(glow.activeSelf());
}

// Two of the three tracks have no target: there is no child Tutup, and Peti has nothing to tint.
// Each is left out by itself, and stopping and playing again does not repeat its warning.
TEST_F(AnimWorld, MissingTrackTargetIsSkippedWithOneWarning) {
    SceneObject& root = world.create("Peti");
    ClipPlayer& player = root.add<ClipPlayer>();
    player.clips = {clip("buka", R"({"length": 1, "tracks": [
        {"path": "Tutup", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]},
        {"path": "", "property": "alpha", "keys": [[0, 1]]},
        {"path": "", "property": "localScale", "keys": [[0, [2, 2, 2]]]}]})")};
    LogCapture log;
    player.play("buka");
    frames(2, 0.25f);
    player.stop();
    player.play("buka");
    world.runFrame(0.25f);
    EXPECT_EQ(log.count("'Peti' has no child at that path"), 1);
    EXPECT_EQ(log.count("'Peti' has no component with a tint"), 1);
    EXPECT_EQ(root.transform().localScale(), (Vec3{2, 2, 2}));  // the bound track still plays
}

// The camera has no Listener at first, so its events climb to the parent. The whole number 2 is
// accepted for Level's float, which std::to_string prints with six decimals.
TEST_F(AnimWorld, EventsReachTheNearestObjectWithTheOperation) {
    SceneObject& body = world.create("Player");
    Listener& onBody = body.add<Listener>();
    SceneObject& camera = world.create("Camera", &body.transform());
    ClipPlayer& bob = camera.add<ClipPlayer>();
    bob.clips = {clip("jalan", R"({"length": 1, "events": [
        {"time": 0.1, "operation": "Footstep"},
        {"time": 0.2, "operation": "Count", "argument": 3},
        {"time": 0.3, "operation": "Level", "argument": 2}]})")};
    bob.play("jalan");
    world.runFrame(0.5f);
    EXPECT_EQ(onBody.heard, (Heard{"step", "count 3", "level 2.000000"}));

    Listener& onCamera = camera.add<Listener>();  // now the camera itself offers them
    // Without stop(), play() would be ignored while the clip runs. 0.15 s passes just the event at
    // 0.1, and the body's count staying at 3 shows that the search ends at the first object
    // offering the operation.
    bob.stop();
    bob.play("jalan");
    world.runFrame(0.15f);
    EXPECT_EQ(onCamera.heard, (Heard{"step"}));
    EXPECT_EQ(onBody.heard.size(), 3u);
}

// Each frame is a full lap of 0.5 s, so every event comes up three times. The three that cannot be
// called are logged once each, and an int is not turned into the string Note wants. Footstep, last
// in the lap, still fires every time.
TEST_F(AnimWorld, EventsThatCannotBeCalledWarnOnceAndAreSkipped) {
    SceneObject& o = world.create("Hantu");
    Listener& listener = o.add<Listener>();
    ClipPlayer& player = o.add<ClipPlayer>();
    player.clips = {clip("salah", R"({"length": 0.5, "loop": true, "events": [
        {"time": 0.1, "operation": "Jerit"},
        {"time": 0.2, "operation": "Note", "argument": 1},
        {"time": 0.3, "operation": "Pair"},
        {"time": 0.4, "operation": "Footstep"}]})")};
    LogCapture log;
    player.play("salah");
    frames(3, 0.5f);  // three laps
    EXPECT_EQ(log.count("event Jerit: no component of 'Hantu' or its parents offers"), 1);
    EXPECT_EQ(log.count("event Note: the operation takes string, the event gives int"), 1);
    EXPECT_EQ(log.count("event Pair: the operation takes 2 arguments"), 1);
    EXPECT_EQ(listener.heard, (Heard{"step", "step", "step"}));
}

// The frame's 0.75 s also covers the event at 0.5, yet that one is dropped, because the event at
// 0.25 calls the player's own Play and a is no longer current. The event at 0 in b waits for the
// next frame.
TEST_F(AnimWorld, EventThatPlaysAnotherClipEndsTheRestOfThatFrame) {
    SceneObject& o = world.create("Pintu");
    Listener& listener = o.add<Listener>();
    ClipPlayer& player = o.add<ClipPlayer>();
    player.clips = {clip("a", R"({"length": 1, "events": [
                        {"time": 0.25, "operation": "Play", "argument": "b"},
                        {"time": 0.5, "operation": "Note", "argument": "late"}]})"),
                    clip("b", R"({"length": 1, "events": [
                        {"time": 0, "operation": "Note", "argument": "b starts"}]})")};
    player.play("a");
    world.runFrame(0.75f);
    EXPECT_TRUE(player.isPlaying("b"));
    EXPECT_TRUE(listener.heard.empty());
    world.runFrame(0.25f);
    EXPECT_EQ(listener.heard, (Heard{"b starts"}));
}

// Vanish destroys the object while its player is firing events, so the player must not go on to
// Footstep. The references o and player are dead after that frame, which is why the object is
// looked up by name. other still gets its 0.75 s in the same frame, then 0.25 more.
TEST_F(AnimWorld, EventThatDestroysItsObjectStopsCleanly) {
    SceneObject& o = world.create("Kunti");
    o.add<Listener>();
    ClipPlayer& player = o.add<ClipPlayer>();
    player.clips = {clip("hilang", R"({"length": 1, "events": [
        {"time": 0.25, "operation": "Vanish"}, {"time": 0.5, "operation": "Footstep"}]})")};
    ClipPlayer& other = world.create("Lain").add<ClipPlayer>();
    other.clips = {clip("diam", R"({"length": 2})")};
    player.play("hilang");
    other.play("diam");
    world.runFrame(0.75f);
    EXPECT_EQ(world.find("Kunti"), nullptr);
    world.runFrame(0.25f);
    EXPECT_FLOAT_EQ(other.time(), 1.0f);  // the walk carried on past the one that went
}

TEST_F(AnimWorld, PlaysTheDefaultClipEachTimeItBecomesActive) {
    SceneObject& o = world.create("LifesCount");
    // Switched off before the player is added, so the default clip can be set before anything
    // starts it.
    o.setActive(false);
    ClipPlayer& player = o.add<ClipPlayer>();
    player.clip = clip("LifesCount", R"({"length": 3})");
    EXPECT_FALSE(player.isPlaying());

    o.setActive(true);
    EXPECT_TRUE(player.isPlaying("LifesCount"));
    world.runFrame(1);
    o.setActive(false);
    EXPECT_FALSE(player.isPlaying());
    // Switching on starts the clip at once, without a frame. The time then reads 0.5 and not 1.5,
    // so switching off had dropped the old position.
    o.setActive(true);
    world.runFrame(0.5f);
    EXPECT_FLOAT_EQ(player.time(), 0.5f);

    player.playAutomatically = false;
    o.setActive(false);
    o.setActive(true);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(AnimWorld, SceneFileConfiguresPlayerAndOperationsAreCallableByName) {
    // Neither JSON holds a name; the clips are known by their file names, Fade and FadeIn.
    assets.write("clips/Fade.json", R"({"length": 1})");
    assets.write("clips/FadeIn.json", R"({"length": 2})");
    assets.write("scenes/layar.json", R"({"objects": [{"name": "fadeScreen", "components": [
        {"type": "ClipPlayer", "clip": "clips/Fade.json", "clips": ["clips/FadeIn.json"],
         "speed": 2}]}]})");
    ASSERT_TRUE(world.scenes().loadNow("layar"));
    SceneObject* screen = world.find("fadeScreen");
    ASSERT_NE(screen, nullptr);
    ClipPlayer& player = screen->get<ClipPlayer>();
    EXPECT_TRUE(player.isPlaying("Fade"));  // playAutomatically defaults to true
    EXPECT_FLOAT_EQ(player.speed, 2);

    const TypeInfo* type = Types::find("ClipPlayer");
    ASSERT_NE(type, nullptr);
    const Value name = std::string("FadeIn");
    type->method("Play")->call(player, std::span<const Value>(&name, 1));
    EXPECT_TRUE(player.isPlaying("FadeIn"));
    type->method("Stop")->call(player, {});
    EXPECT_FALSE(player.isPlaying());
    // Goes back to the clip field's Fade, not to FadeIn, which played last.
    type->method("PlayDefault")->call(player, {});
    EXPECT_TRUE(player.isPlaying("Fade"));
}

// The machine m is created first yet heard last, and the players are named c, a, b so that
// creation order cannot be mistaken for order by name. The children have no Listener, so their
// events climb to the one on Root.
TEST_F(AnimWorld, AdvancesPlayersThenMachinesEachInTheOrderTheyBecameActive) {
    SceneObject& root = world.create("Root");
    Listener& listener = root.add<Listener>();
    // The name is spliced in between the quotes of the JSON argument, so each event says which
    // clip fired it.
    auto noting = [&](const std::string& name) {
        return clip(name, R"({"length": 1, "events": [
                                 {"time": 0, "operation": "Note", "argument": ")" +
                              name + R"("}]})");
    };
    // Called for the file it writes: the controller below names clips/m.json and would not load
    // without it.
    noting("m");
    assets.write("controllers/satu.json", R"({"states": [{"name": "s", "clip": "clips/m.json"}]})");
    world.create("m", &root.transform())
        .add<AnimStateMachine>()
        .setController(load<AnimController>("controllers/satu.json"));
    for (const char* name : {"c", "a", "b"}) {
        ClipPlayer& player = world.create(name, &root.transform()).add<ClipPlayer>();
        player.clips = {noting(name)};
        player.play(name);
    }
    world.runFrame(0.25f);
    EXPECT_EQ(listener.heard, (Heard{"c", "a", "b", "m"}));
}

}  // namespace
}  // namespace samerti::test
