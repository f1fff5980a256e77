// The lock-free queue between one producer and one consumer: order, ownership, reuse of its
// nodes, and a producer and a consumer on two threads at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/tasks/SpscQueue.h"

namespace samerti::test {
namespace {

TEST(SpscQueue, KeepsOrderAndReportsEmpty) {
    SpscQueue<std::string> q;
    std::string out = "untouched";
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.tryPop(out));
    EXPECT_EQ(out, "untouched");
    // Interleaved pushes and pops, so spent nodes are reused between them.
    int next = 0, expected = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < round % 7 + 1; ++i) q.push(std::to_string(next++));
        for (int i = 0; i < round % 5 + 1 && q.tryPop(out); ++i)
            EXPECT_EQ(out, std::to_string(expected++));
    }
    while (q.tryPop(out)) EXPECT_EQ(out, std::to_string(expected++));
    EXPECT_EQ(expected, next);
    EXPECT_TRUE(q.empty());
}

TEST(SpscQueue, ValuesChangeOwnerAndTheQueueFreesWhatItStillHolds) {
    auto tracked = std::make_shared<int>(7);
    {
        SpscQueue<std::shared_ptr<int>> q;
        q.push(tracked);
        q.push(tracked);
        std::shared_ptr<int> out;
        ASSERT_TRUE(q.tryPop(out));
        out.reset();
        // A popped value is not kept in the spent node.
        EXPECT_EQ(tracked.use_count(), 2);
    }
    EXPECT_EQ(tracked.use_count(), 1);
}

TEST(SpscQueue, OneProducerAndOneConsumerThreadSeeEveryValueInOrder) {
    SpscQueue<std::unique_ptr<std::vector<int>>> q;
    constexpr int kCount = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) q.push(std::make_unique<std::vector<int>>(3, i));
    });
    int seen = 0;
    bool inOrder = true;
    std::unique_ptr<std::vector<int>> out;
    while (seen < kCount) {
        if (!q.tryPop(out)) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && out && (*out)[0] == seen && (*out)[2] == seen;
        ++seen;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace samerti::test
