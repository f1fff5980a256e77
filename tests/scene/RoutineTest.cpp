// Timed routines and delayed calls: waits, time scale 0, stopping by name, ending with the object.

#include <gtest/gtest.h>

#include "Recorder.h"

namespace samerti::test {
namespace {

using Lines = std::vector<std::string>;

// Keeps its own log instead of using the journal, so lines from two waiters never mix.
class Waiter : public Component {
public:
    std::vector<std::string> log;

    // The tag is taken by value because a coroutine copies its parameters into its own frame; a
    // reference could dangle by the time the wait ends. The Waiter itself is not copied, so it
    // must outlive the routine.
    Routine waitGame(double s, std::string tag) {
        co_await seconds(s);
        log.push_back(tag);
    }
    Routine waitReal(double s, std::string tag) {
        co_await realSeconds(s);
        log.push_back(tag);
    }
    // The frame count is read after each resume, so the log shows the frame in which the wait
    // ended.
    Routine frames(int n, std::string tag) {
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            log.push_back(tag + std::to_string(world().time().frameCount()));
        }
    }
    Routine atEnd() {
        co_await endOfFrame();
        log.push_back("end" + std::to_string(world().time().frameCount()));
    }
    // Has to be started under the name "self", or the stop misses it. The stop arrives while the
    // body is still running, so "before" is logged and the wait that follows never returns.
    Routine stopsItself() {
        log.push_back("before");
        stopRoutine("self");
        co_await nextFrame();
        log.push_back("after");
    }
    void Ping() { log.push_back("ping@" + std::to_string(world().time().frameCount())); }
    void Spawn(Vec3 at, int n) {
        log.push_back("spawn " + std::to_string(int(at.x)) + "," + std::to_string(int(at.z)) +
                      " x" + std::to_string(n));
    }

    // callLater finds operations by these names, so a method missing here cannot be scheduled.
    static void reflect(TypeBuilder<Waiter>& t) {
        t.method("Ping", &Waiter::Ping).method("Spawn", &Waiter::Spawn);
    }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override { Types::add<Waiter>("Waiter"); }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) world.runFrame(dt);
    }
    World world;
    // Must stay below world, which its initializer uses. The world owns the component; this is
    // just a reference to it.
    Waiter& w = world.create("w").add<Waiter>();
};

// Four frames of 0.02 s make 0.08 s, short of 0.1; the fifth completes the wait.
TEST_F(Routines, GameSecondsWaitForScaledTime) {
    w.startRoutine("a", w.waitGame(0.1, "a"));
    frames(4);
    EXPECT_TRUE(w.log.empty());
    frames(1);
    EXPECT_EQ(w.log, (Lines{"a"}));
}

// A wait of 0.05 s takes three frames of 0.02 s. At scale 0 the real wait still ends within the
// ten frames, while the game wait and the call make no progress. They finish three frames after
// the scale returns to 1, hence ping@13.
TEST_F(Routines, TimeScaleZeroHoldsGameTimeButNotRealTime) {
    w.startRoutine("game", w.waitGame(0.05, "game"));
    w.startRoutine("real", w.waitReal(0.05, "real"));
    w.callLater("Ping", 0.05f);
    world.time().setTimeScale(0);
    frames(10);
    EXPECT_EQ(w.log, (Lines{"real"}));
    world.time().setTimeScale(1);
    frames(3);
    EXPECT_EQ(w.log, (Lines{"real", "game", "ping@13"}));
}

// The empty log right after the start shows that a wait of 0 does not continue inside
// startRoutine.
TEST_F(Routines, EvenAZeroWaitResumesInALaterFrame) {
    w.startRoutine("zero", w.waitGame(0, "zero"));
    EXPECT_TRUE(w.log.empty());
    frames(1);
    EXPECT_EQ(w.log, (Lines{"zero"}));
}

// In frame 1 the routine waiting for the next frame resumes before the one waiting for the end of
// the frame, although both were started before it.
TEST_F(Routines, NextFrameAndEndOfFrame) {
    w.startRoutine("f", w.frames(3, "f"));
    w.startRoutine("e", w.atEnd());
    frames(3);
    EXPECT_EQ(w.log, (Lines{"f1", "end1", "f2", "f3"}));
}

// Both x routines end with one stop while y goes on. In the second half stopAllRoutines takes x3
// and y2 as well, so the log still holds only the first y.
TEST_F(Routines, StopByNameStopsEveryInstanceOfThatName) {
    w.startRoutine("x", w.waitGame(0.04, "x1"));
    w.startRoutine("x", w.waitGame(0.04, "x2"));
    w.startRoutine("y", w.waitGame(0.04, "y"));
    EXPECT_TRUE(w.isRoutineRunning("x"));
    w.stopRoutine("x");
    EXPECT_FALSE(w.isRoutineRunning("x"));
    frames(3);
    EXPECT_EQ(w.log, (Lines{"y"}));

    w.startRoutine("x", w.waitGame(0.04, "x3"));
    w.startRoutine("y", w.waitGame(0.04, "y2"));
    w.stopAllRoutines();
    frames(3);
    EXPECT_EQ(w.log, (Lines{"y"}));
}

TEST_F(Routines, ARoutineMayStopItself) {
    w.startRoutine("self", w.stopsItself());
    frames(2);
    EXPECT_EQ(w.log, (Lines{"before"}));
}

// The routine b is scheduled first but is due at 0.04 s, so it comes last: due time decides first,
// then scheduling order, which calls and routines share.
TEST_F(Routines, DueWorkRunsInSchedulingOrder) {
    w.startRoutine("b", w.waitGame(0.04, "b"));
    w.callLater("Ping", 0.02f);
    w.startRoutine("a", w.waitGame(0.02, "a"));
    frames(1);
    // Both are due in frame 1; they run in the order they were scheduled.
    EXPECT_EQ(w.log, (Lines{"ping@1", "a"}));
    frames(1);
    EXPECT_EQ(w.log, (Lines{"ping@1", "a", "b"}));
}

// One cancel removes both pending calls. The three frames reach 0.06 s, past either due time.
TEST_F(Routines, CancelCallsByName) {
    w.callLater("Ping", 0.02f);
    w.callLater("Ping", 0.04f);
    EXPECT_TRUE(w.isCallPending("Ping"));
    w.cancelCalls("Ping");
    EXPECT_FALSE(w.isCallPending("Ping"));
    frames(3);
    EXPECT_TRUE(w.log.empty());
}

TEST_F(Routines, UnknownOperationIsReportedNotScheduled) {
    LogCapture log;
    w.callLater("Pong", 0.1f);
    EXPECT_TRUE(log.contains("no operation Pong", LogLevel::Error));
    EXPECT_FALSE(w.isCallPending("Pong"));
}

TEST_F(Routines, DelayedCallsCarryTheirArguments) {
    // Made before the capture starts, so the three lines counted below belong to the three
    // rejected calls. These are reported when scheduled, before any frame runs.
    w.callLater("Spawn", 0.02f, {Vec3{3, 0, 10}, 2});
    LogCapture log;
    w.callLater("Spawn", 0.02f, {Vec3{1, 0, 1}});     // one argument short
    w.callLater("Spawn", 0.02f, {2, Vec3{1, 0, 1}});  // in the wrong order
    w.callLater("Ping", 0.02f, {1});
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("Waiter on w: Spawn takes (Vec3, int)", LogLevel::Error));
    frames(1);
    EXPECT_EQ(w.log, (Lines{"spawn 3,10 x2"}));
}

TEST_F(Routines, RoutinesAndCallsEndWithTheirObject) {
    SceneObject& other = world.create("other");
    Waiter& o = other.add<Waiter>();
    o.startRoutine("r", o.waitGame(0.02, "r"));
    o.callLater("Ping", 0.02f);
    world.destroy(other);
    frames(3);  // nothing resumes on freed memory (the sanitizer build checks this)
    // Looks at the log of w because o was destroyed with its object and must not be read any more.
    EXPECT_TRUE(w.log.empty());
}

// The routine r stops at once, and r2 is refused with a warning because the object is inactive.
// The pending Ping still runs in frame 1 on the inactive object.
TEST_F(Routines, DeactivationEndsRoutinesButKeepsCalls) {
    w.startRoutine("r", w.waitGame(0.02, "r"));
    w.callLater("Ping", 0.02f);
    w.object().setActive(false);
    EXPECT_FALSE(w.isRoutineRunning("r"));
    LogCapture log;
    w.startRoutine("r2", w.waitGame(0.02, "r2"));
    EXPECT_TRUE(log.contains("not started", LogLevel::Warning));
    frames(2);
    EXPECT_EQ(w.log, (Lines{"ping@1"}));
}

// A wait of 1 s is 50 frames of 0.02 s, so nothing may resume after 49, and all thousand resume in
// the next one.
TEST_F(Routines, ThousandWaitingRoutines) {
    for (int i = 0; i < 1000; ++i) w.startRoutine("many", w.waitGame(1.0, "m"));
    frames(49);
    EXPECT_TRUE(w.log.empty());
    frames(1);
    EXPECT_EQ(w.log.size(), 1000u);
}

}  // namespace
}  // namespace samerti::test
