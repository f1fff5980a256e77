// Lifecycle order, activation, destruction and references that read empty.

#include <algorithm>

#include <gtest/gtest.h>

#include "Recorder.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        // The journal outlives a test, so lines from the previous one would otherwise show up in
        // this one's comparison.
        journal().clear();
    }
    World world;
};

TEST_F(Lifecycle, HooksRunInOrderAcrossFrames) {
    SceneObject& a = world.create("a");
    a.add<Recorder>();
    // Adding a component to an active object runs create and enable at once; start waits for the
    // next frame.
    EXPECT_EQ(journal(), (Lines{"a.create", "a.enable"}));
    journal().clear();

    world.runFrame(0.02f);  // one physics step owed: start comes before it
    EXPECT_EQ(journal(), (Lines{"a.start", "a.step", "a.frame"}));
    journal().clear();

    // Only marks the object: it still gets its frame, then disable and destroy run at the end of
    // that frame.
    world.destroy(a);
    world.runFrame(0.01f);  // no physics step owed
    EXPECT_EQ(journal(), (Lines{"a.frame", "a.disable", "a.destroy"}));
}

TEST_F(Lifecycle, ComponentCreatedDuringFrameStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void onFrame() override {
            // Without this guard another "late" object would be created in the second frame and
            // its lines would spoil the comparison.
            if (done) return;
            done = true;
            world().create("late").add<Recorder>();
        }
    };
    world.create("spawner").add<Spawner>();
    world.runFrame(0.01f);
    // Creation in the middle of a frame still runs create and enable on the spot, but the newcomer
    // gets neither start nor frame until the next one.
    EXPECT_EQ(journal(), (Lines{"late.create", "late.enable"}));
    journal().clear();
    world.runFrame(0.01f);  // the two frames owe one physics step, which comes after start
    EXPECT_EQ(journal(), (Lines{"late.start", "late.step", "late.frame"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationToBeCreated) {
    SceneObject& parent = world.create("parent");
    parent.setActive(false);
    SceneObject& child = world.create("child", &parent.transform());
    child.add<Recorder>();
    // The child is active itself, but its parent is not, so even create is held back.
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(child.activeInHierarchy());
    world.runFrame(0.02f);
    EXPECT_TRUE(journal().empty());

    parent.setActive(true);
    // Activation runs the held hooks immediately, without waiting for a frame.
    EXPECT_EQ(journal(), (Lines{"child.create", "child.enable"}));
    journal().clear();
    parent.setActive(false);
    EXPECT_EQ(journal(), (Lines{"child.disable"}));
    // Switching the parent off leaves the child's own flag alone, which is how it comes back when
    // the parent does.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrames) {
    SceneObject& a = world.create("a");
    Recorder& r = a.add<Recorder>();
    world.runFrame(0.01f);
    r.setEnabled(false);
    journal().clear();
    world.runFrame(0.02f);
    EXPECT_TRUE(journal().empty());
    r.setEnabled(true);
    world.runFrame(0.005f);
    // The frames add up to 0.01 + 0.02 + 0.005 = 0.035 s. One 0.02 s step passed while the
    // component was off, and the 0.015 s left owe no other, so there is no step line. Nor is there
    // a second create or start.
    EXPECT_EQ(journal(), (Lines{"a.enable", "a.frame"}));
}

TEST_F(Lifecycle, RefsReadEmptyOnceTargetsAreGone) {
    SceneObject& parent = world.create("parent");
    SceneObject& child = world.create("child", &parent.transform());
    Recorder& r = child.add<Recorder>();
    Ref<SceneObject> parentRef(parent), childRef(child);
    Ref<Recorder> recorderRef(r);
    Ref<Transform> transformRef(&child.transform());
    // A reference to a base type made from another Ref must go empty together with it.
    Ref<Component> base = recorderRef;

    // Only the parent is destroyed; the child, its component and its transform go with it.
    world.destroy(parent);
    EXPECT_TRUE(parentRef && childRef && recorderRef && transformRef);  // gone at frame end
    world.runFrame(0.01f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_FALSE(transformRef);
    EXPECT_FALSE(base);
    EXPECT_EQ(world.objectCount(), 0u);

    // A new object in a reused slot is not mistaken for the old one.
    SceneObject& again = world.create("again");
    // Checked again now that a new object exists: the old reference must not come to life with it.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(Ref<SceneObject>(again).get(), &again);
}

TEST_F(Lifecycle, DestroyNowDuringWalkSkipsTheVictim) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        void onFrame() override {
            if (victim) world().destroyNow(*victim);
        }
    };
    Killer& killer = world.create("k").add<Killer>();
    // Created after the killer so that the walk reaches it second. In the other order it would get
    // its frame before being removed.
    SceneObject& v = world.create("v");
    v.add<Recorder>();
    killer.victim = &v;
    world.runFrame(0.01f);  // both start; killer walks first and removes v before its frame
    EXPECT_EQ(journal(), (Lines{"v.create", "v.enable", "v.start", "v.disable", "v.destroy"}));
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
    SceneObject& a = world.create("a");
    Ref<SceneObject> ref(a);
    world.destroy(a, 0.1f);
    world.time().setTimeScale(0);
    // 20 frames of 0.02 s pass while game time stands still, so none of those 0.4 s count towards
    // the delay.
    for (int i = 0; i < 20; ++i) world.runFrame(0.02f);
    EXPECT_TRUE(ref);
    world.time().setTimeScale(1);
    // Four frames make 0.08 s, short of the 0.1 s delay; the fifth reaches it.
    for (int i = 0; i < 4; ++i) world.runFrame(0.02f);
    EXPECT_TRUE(ref);
    world.runFrame(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, AWorldGoingAwayDestroysEveryObjectWithItsHooks) {
    {
        World w;
        // Enough objects that freeing them compacts the world's object list along the way.
        for (int i = 0; i < 200; ++i) w.create("o").add<Recorder>();
        // Drops the create and enable lines, so what is counted after the block comes from the
        // world's destructor alone.
        journal().clear();
    }
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "o.destroy"), 200);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "o.disable"), 200);
}

TEST_F(Lifecycle, FindByNameAndTagSeesOnlyActiveObjects) {
    SceneObject& a = world.create("Player");
    a.setTag("Player");
    SceneObject& b = world.create("ads");
    EXPECT_EQ(world.find("Player"), &a);
    EXPECT_EQ(world.findWithTag("Player"), &a);
    b.setActive(false);
    EXPECT_EQ(world.find("ads"), nullptr);
    world.destroy(a);
    // No frame has run since destroy(), so the object still exists; the mark alone hides it from
    // find().
    EXPECT_EQ(world.find("Player"), nullptr);  // marked objects are no longer found
}

TEST_F(Lifecycle, ParentingKeepsWorldPlacement) {
    SceneObject& parent = world.create("parent");
    parent.transform().setPosition({1, 2, 3});
    parent.transform().setRotation(Quat::euler(0, 90, 0));
    SceneObject& child = world.create("child");
    child.transform().setPosition({1, 2, 4});
    ASSERT_TRUE(child.transform().setParent(&parent.transform()));
    EXPECT_TRUE(approximatelyEqual(child.transform().position(), Vec3{1, 2, 4}));
    // The child stands one unit along world z from the parent. The parent is turned 90 degrees
    // about y, which carries its local -x onto world +z, so that offset reads {-1, 0, 0} locally.
    EXPECT_TRUE(approximatelyEqual(child.transform().localPosition(), Vec3{-1, 0, 0}));
    EXPECT_FALSE(parent.transform().setParent(&child.transform()));  // no cycles
    EXPECT_EQ(parent.transform().find("child"), &child.transform());
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneChanges) {
    // Declared before the world that reads from it, so the folder is removed only after that world
    // is gone.
    TempFolder dir;
    dir.write("scenes/empty.json", R"({"objects": [{"name": "fresh"}]})");
    World w({.assetFolder = dir.root()});
    SceneObject& music = w.create("music");
    SceneObject& other = w.create("other");
    w.keepAcrossLoads(music);
    Ref<SceneObject> musicRef(music), otherRef(other);
    ASSERT_TRUE(w.scenes().loadNow("empty"));
    EXPECT_TRUE(musicRef);
    EXPECT_FALSE(otherRef);
    EXPECT_NE(w.find("fresh"), nullptr);
    EXPECT_EQ(w.scenes().activeName(), "empty");
}

// The pattern of the menu music and the advert service: one class-shared instance that
// survives scene loads; a copy arriving with a reloaded scene removes itself.
class Music : public Component {
public:
    // A Ref instead of a plain pointer: it reads empty once the object is destroyed, so a later
    // Music can take over and nothing has to reset it.
    static inline Ref<Music> instance;
    void onStart() override {
        // Must come before the assignment below. A copy that stored itself first would replace the
        // surviving instance and then keep itself too.
        if (instance) {
            world().destroy(object());
            return;
        }
        instance = this;
        world().keepAcrossLoads(object());
    }
};

TEST_F(Lifecycle, ClassSharedInstanceSurvivesLoadsAndRefusesCopies) {
    Types::add<Music>("Music");
    TempFolder dir;
    dir.write("scenes/menu.json",
              R"({"objects": [{"name": "kontrolmusik", "components": [{"type": "Music"}]}]})");
    dir.write("scenes/quiet.json", R"({"objects": []})");
    World w({.assetFolder = dir.root()});
    auto musicObjects = [&] {
        int n = 0;
        // Adds the comparison as 0 or 1, counting the objects with that name.
        w.forEachObject([&](SceneObject& o) { n += o.name() == "kontrolmusik"; });
        return n;
    };
    ASSERT_TRUE(w.scenes().loadNow("menu"));
    // instance is set in onStart(), which runs with the first frame, not during the load.
    w.runFrame(0.02f);
    Music* first = Music::instance.get();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The kept object stays and the scene brings a copy. The frame that follows starts the
        // copy, which destroys itself by the end of that frame, so the count is back to 1.
        ASSERT_TRUE(w.scenes().loadNow("menu"));
        w.runFrame(0.02f);
        EXPECT_EQ(Music::instance.get(), first);
        EXPECT_EQ(musicObjects(), 1);
    }
    // Once removed, the instance reads empty and the next music object takes its place.
    w.destroy(first->object());
    // No frame runs between destroy() and this load, so the load itself must drop the marked
    // object, even though it was kept across loads before.
    ASSERT_TRUE(w.scenes().loadNow("quiet"));
    EXPECT_FALSE(Music::instance);
    ASSERT_TRUE(w.scenes().loadNow("menu"));
    w.runFrame(0.02f);
    EXPECT_TRUE(Music::instance);
    EXPECT_EQ(musicObjects(), 1);
}

}  // namespace
}  // namespace samerti::test
