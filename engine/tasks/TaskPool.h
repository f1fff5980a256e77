#pragma once
// TaskPool: a few worker threads that run short tasks, and asynchronous delays that hold no
// thread while they wait. The recogniser's loop runs on it.
//
// Contents: running tasks, delays, meeting the frame, shutting down.
//
//     pool.run([state] { step(state); });                  // on a worker, soon
//     pool.runAfter(100ms, [state] { step(state); });     // on a worker, after 100 ms
//
// A task that wants to wait schedules its continuation with runAfter and returns: no thread is
// held during the wait, and the continuation may run on another worker.
//
// Meeting the frame (headless runs): with `meetAtFrameEnd`, endFrame() waits until every task
// has finished and every pending delay has been cut short once (its task run now). A task that
// only polls and delays again is therefore left waiting, and the frame's end sees the workers
// quiet: the same frames give the same work on every run, however the threads are scheduled.
//
// Log lines written on a worker thread are held and written by endFrame() on the main thread,
// in the order they were logged, so they carry the stamp of the frame whose work they tell of.
// The pool's destructor writes what is still held.
//
// Shutting down: the destructor drops delays that are still waiting (their tasks are destroyed
// without running, which releases what they hold) and waits for running tasks to return.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Service.h"

namespace samerti {

struct TaskPoolConfig {
    int threads = 2;              // worker threads, >= 1
    bool meetAtFrameEnd = false;  // endFrame() waits for the workers (see above)
};

class TaskPool : public Service {
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    explicit TaskPool(TaskPoolConfig config = {});
    ~TaskPool() override;
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // -- Running tasks (from any thread) --
    void run(Task task);
    // Runs `task` once `delay` has passed (or sooner, when a meeting cuts the wait short).
    void runAfter(Clock::duration delay, Task task);

    // -- Meeting the frame (main thread) --
    // Cuts every delay pending now short, then waits until no task is queued or running. Delays
    // scheduled meanwhile keep waiting. Returns at once when there is nothing to do.
    void settle();
    // Step 6: settle() when meeting at the frame's end, then writes the workers' held log lines.
    void endFrame() override;

    [[nodiscard]] bool meetsAtFrameEnd() const { return config_.meetAtFrameEnd; }
    // Tasks started so far (run, or runAfter once due), for tests that must know a worker ran.
    [[nodiscard]] std::uint64_t tasksRun() const;

private:
    struct Delayed {
        Clock::time_point due;
        std::uint64_t order;
        Task task;
    };

    void work();

    TaskPoolConfig config_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // workers: a task is ready, a delay fell due, or stop
    std::condition_variable quiet_;  // settle: nothing queued and nothing running
    std::vector<Task> ready_;        // oldest first
    size_t readyHead_ = 0;
    std::vector<Delayed> delayed_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t started_ = 0;
    int running_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace samerti
