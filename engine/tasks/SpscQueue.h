#pragma once
// SpscQueue: an unbounded first-in-first-out queue for exactly one producer thread and one
// consumer thread, without locks. The recogniser's frames travel to its worker through one, and
// its results come back through another.
//
//     SpscQueue<std::vector<short>> frames;
//     frames.push(std::move(frame));        // producer thread only
//     std::vector<short> next;
//     if (frames.tryPop(next)) feed(next);  // consumer thread only
//
// The producer and the consumer may each be a different thread from one call to the next (a
// pool task that resumes elsewhere) as long as their calls do not overlap: whatever hands the
// role over (a task queue, a join) orders them.
//
// A pushed value changes owner: the producer never sees it again. Memory: one node per value in
// flight; nodes the consumer has finished with are reused by the producer, so a queue in steady
// use allocates nothing. Nodes are freed when the queue goes.

#include <atomic>
#include <optional>
#include <utility>

namespace samerti {

template <class T>
class SpscQueue {
public:
    SpscQueue() {
        Node* dummy = new Node;
        head_.store(dummy, std::memory_order_relaxed);
        tail_ = dummy;
        first_ = dummy;
        headCopy_ = dummy;
    }
    ~SpscQueue() {
        Node* n = first_;
        while (n) {
            Node* next = n->next.load(std::memory_order_relaxed);
            delete n;
            n = next;
        }
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer: appends `value` at the back.
    void push(T value) {
        Node* n = allocate();
        n->value.emplace(std::move(value));
        n->next.store(nullptr, std::memory_order_relaxed);
        tail_->next.store(n, std::memory_order_release);
        tail_ = n;
    }

    // Consumer: moves the oldest value into `out` and returns true; false when empty.
    [[nodiscard]] bool tryPop(T& out) {
        Node* head = head_.load(std::memory_order_relaxed);
        Node* next = head->next.load(std::memory_order_acquire);
        if (!next) return false;
        out = std::move(*next->value);
        next->value.reset();
        head_.store(next, std::memory_order_release);  // `head` may now be reused by the producer
        return true;
    }

    // Consumer: true when nothing is waiting (a producer may add something at once).
    [[nodiscard]] bool empty() const {
        return head_.load(std::memory_order_relaxed)->next.load(std::memory_order_acquire) ==
               nullptr;
    }

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        std::optional<T> value;
    };

    // Producer: a node the consumer has passed, or a new one.
    Node* allocate() {
        if (first_ != headCopy_) return takeFirst();
        headCopy_ = head_.load(std::memory_order_acquire);
        if (first_ != headCopy_) return takeFirst();
        return new Node;
    }
    Node* takeFirst() {
        Node* n = first_;
        first_ = first_->next.load(std::memory_order_relaxed);
        return n;
    }

    // Consumer side: the last node taken (its value is gone); the oldest value is in its next.
    alignas(64) std::atomic<Node*> head_;
    // Producer side: the newest node, and the chain of spent nodes [first_, headCopy_).
    alignas(64) Node* tail_;
    Node* first_;
    Node* headCopy_;
};

}  // namespace samerti
