// The task pool: tasks on workers, delays that hold no thread, meeting the frame's end (delays
// cut short once, tasks that delay again left waiting) and log lines held until the main thread
// writes them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/tasks/TaskPool.h"

namespace samerti::test {
namespace {

using namespace std::chrono_literals;

TEST(TaskPool, RunsTasksAndDelaysOnWorkersWithoutHoldingAThreadWhileWaiting) {
    TaskPool pool({.threads = 1});
    std::atomic<int> done{0};
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{true};
    // A long delay first: the single worker must still run the quick task meanwhile.
    pool.runAfter(300ms, [&] { done += 10; });
    pool.run([&] {
        offMain = offMain && std::this_thread::get_id() != mainThread;
        ++done;
    });
    const auto start = std::chrono::steady_clock::now();
    while (done.load() < 1 && std::chrono::steady_clock::now() - start < 5s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(done.load(), 1);
    while (done.load() < 11 && std::chrono::steady_clock::now() - start < 5s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(done.load(), 11);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(offMain);
}

TEST(TaskPool, SettleCutsPendingDelaysShortOnceAndWaitsForTheWork) {
    TaskPool pool({.threads = 2});
    std::atomic<int> polls{0};
    std::atomic<int> work{0};
    // A poller as the recogniser's loop is: look, then wait 100 ms (here an hour) and look again.
    std::function<void()> poll;
    poll = [&] {
        ++polls;
        pool.runAfter(1h, poll);
    };
    pool.runAfter(1h, poll);
    pool.run([&] {
        std::this_thread::sleep_for(50ms);
        ++work;
    });
    pool.settle();
    EXPECT_EQ(work.load(), 1);
    EXPECT_EQ(polls.load(), 1);
    // Each meeting wakes the poller exactly once, however long its wait.
    pool.settle();
    EXPECT_EQ(polls.load(), 2);
    pool.settle();
    EXPECT_EQ(polls.load(), 3);
    EXPECT_EQ(pool.tasksRun(), 4u);  // the work and three polls
}

TEST(TaskPool, WorkerLinesAreHeldUntilTheFrameEndsInTheOrderLogged) {
    LogCapture log;
    TaskPool pool({.threads = 2, .meetAtFrameEnd = true});
    pool.run([] {
        Log::info("worker one");
        Log::warning("worker two");
    });
    pool.settle();
    Log::info("main");
    ASSERT_EQ(log.lines().size(), 1u);
    pool.endFrame();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "main");
    EXPECT_EQ(lines[1].text, "worker one");
    EXPECT_EQ(lines[2].text, "worker two");
    EXPECT_EQ(lines[2].level, LogLevel::Warning);
}

TEST(TaskPool, ShuttingDownDropsWaitingDelaysAndReleasesWhatTheyHold) {
    auto held = std::make_shared<int>(1);
    std::atomic<bool> ran{false};
    {
        TaskPool pool({.threads = 1});
        pool.runAfter(1h, [held, &ran] { ran = true; });
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace samerti::test
