/*
 * Callers and worker threads share the queues and counters behind mutex_. Callers add ready tasks
 * or delays and signal wake_; the worker loop moves due delays into the ready list, then takes one
 * task and runs it unlocked. The loop also counts running tasks, and settle() sleeps on quiet_
 * until nothing is queued or running.
 */
#include "engine/tasks/TaskPool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace samerti {

TaskPool::TaskPool(TaskPoolConfig config) : config_(config) {
    const int n = std::max(1, config_.threads);
    threads_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
    std::vector<Delayed> dropped;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Taken out under the same lock that sets stop_, so no worker can queue these delays;
        // tasks already in the ready list still run before work() returns.
        dropped.swap(delayed_);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    dropped.clear();  // outside the lock: a task's captures may log or free much
    Log::flushHeld();
}

void TaskPool::run(Task task) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskPool::runAfter(Clock::duration delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        delayed_.push_back({Clock::now() + delay, nextOrder_++, std::move(task)});
    }
    // A sleeping worker must learn of a delay shorter than the one it waits for.
    wake_.notify_all();
}

void TaskPool::settle() {
    std::unique_lock lock(mutex_);
    // Cut short, in the order they were scheduled, every delay pending now.
    std::sort(delayed_.begin(), delayed_.end(),
              [](const Delayed& a, const Delayed& b) { return a.order < b.order; });
    for (Delayed& d : delayed_) ready_.push_back(std::move(d.task));
    delayed_.clear();
    wake_.notify_all();
    // A running task may still queue more, so an empty list is not enough. A task must not call
    // this itself: it would be counted in running_ and wait forever.
    quiet_.wait(lock, [this] { return readyHead_ == ready_.size() && running_ == 0; });
}

void TaskPool::endFrame() {
    if (config_.meetAtFrameEnd) settle();
    Log::flushHeld();
}

std::uint64_t TaskPool::tasksRun() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void TaskPool::work() {
    Log::holdThisThread(true);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_ && readyHead_ == ready_.size()) return;
        // Delays that fell due join the ready tasks, earliest first.
        const auto now = Clock::now();
        // The due delays end up at the tail, where one erase removes them. Partition does not keep
        // order, hence the sort that follows.
        auto due = std::partition(delayed_.begin(), delayed_.end(),
                                  [now](const Delayed& d) { return d.due > now; });
        if (due != delayed_.end()) {
            std::sort(due, delayed_.end(), [](const Delayed& a, const Delayed& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            for (auto it = due; it != delayed_.end(); ++it) ready_.push_back(std::move(it->task));
            delayed_.erase(due, delayed_.end());
        }
        if (readyHead_ < ready_.size()) {
            // Advancing the head avoids shifting the vector: with three tasks queued it goes 1, 2,
            // 3, and at 3 it equals the size, so both start again from 0.
            Task task = std::move(ready_[readyHead_++]);
            if (readyHead_ == ready_.size()) {
                ready_.clear();
                readyHead_ = 0;
            }
            // Counted before unlocking, so settle() cannot take the pool for quiet while this task
            // is in hand.
            ++running_;
            ++started_;
            lock.unlock();
            task();
            task = nullptr;  // its captures go before the pool counts it finished
            lock.lock();
            --running_;
            if (running_ == 0 && readyHead_ == ready_.size()) quiet_.notify_all();
            continue;
        }
        if (stop_) return;
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            const auto next =
                std::min_element(delayed_.begin(), delayed_.end(),
                                 [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
            wake_.wait_until(lock, next->due);
        }
    }
}

}  // namespace samerti
