/*
 * Checks that the generator is reproducible, that its ranges keep their bounds, and that its draws
 * are evenly spread. Float ranges include both ends, while integer ranges leave out the maximum.
 * The statistical checks use fixed seeds and wide margins, so they give the same answer on each
 * run unless the sequence changes. A change in how many raw outputs a draw consumes shifts the
 * later results.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

namespace samerti {
namespace {

TEST(Random, MatchesThePublishedGenerator) {
    // First outputs of the reference PCG32 for seed 42, stream 54.
    Random random(42, 54);
    const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                      0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected) EXPECT_EQ(random.nextU32(), e);
}

TEST(Random, SameSeedSameSequence) {
    Random a(1234);
    Random b(1234);
    Random other(1235);
    int differences = 0;
    for (int i = 0; i < 200; ++i) {
        const float x = a.value();
        ASSERT_EQ(x, b.value()) << "draw " << i;
        // Both generators must make the same calls in the same order, since each draw advances the
        // state that the next one starts from.
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        ASSERT_EQ(a.insideUnitSphere(), b.insideUnitSphere());
        if (x != other.value()) ++differences;
        (void)other.range(0, 1000);
        (void)other.insideUnitSphere();
    }
    EXPECT_EQ(a, b);
    // Different seeds may still agree on a draw by chance, so up to nine matches in 200 are
    // tolerated.
    EXPECT_GT(differences, 190);
    // A copy takes the current state with it, so both give the same next output and then advance
    // separately.
    Random fork = a;
    EXPECT_EQ(fork.nextU32(), a.nextU32());
}

TEST(Random, FloatRangesIncludeBothEnds) {
    Random random(99);
    float lowest = 1, highest = 0, sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
        const float r = random.range(60.0f, 90.0f);
        ASSERT_GE(r, 60.0f);
        ASSERT_LE(r, 90.0f);
        // The ends may be given in either order.
        const float backwards = random.range(5.0f, -5.0f);
        ASSERT_GE(backwards, -5.0f);
        ASSERT_LE(backwards, 5.0f);
    }
    // With 20000 draws, the chance that none falls in the lowest thousandth is about e^-20. The
    // mean strays by about 0.002, so the 0.01 allowed below is some five times that.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_NEAR(sum / draws, 0.5f, 0.01f);
    EXPECT_EQ(random.range(3.0f, 3.0f), 3.0f);
}

TEST(Random, IntRangesExcludeMax) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {{1, 4}, {0, 2}, {-3, 3}, {60, 90}, {1, 2}};
    Random random(5);
    for (const auto& c : cases) {
        std::set<int> seen;
        // The widest case has 30 values, so 2000 draws leave practically no chance of missing one.
        for (int i = 0; i < 2000; ++i) {
            const int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min))
            << "every value of [" << c.min << ", " << c.max << ") drawn";
    }
    // An empty or reversed integer range has nothing to draw, so the minimum comes back.
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 3), 5);
    for (int i = 0; i < 100; ++i) {
        // This span is 2^32 - 1, which does not fit in an int, so subtracting the ends as ints
        // would overflow.
        const int wide = random.range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
}

TEST(Random, IntRangeStaysEvenWhenTheSpanDoesNotDivideTheOutputs) {
    // A span of 3 * 2^30: taking raw outputs modulo it would land in the first third half the
    // time instead of a third.
    Random random(8);
    const int start = INT_MIN;
    const int end = 1 << 30;  // INT_MIN + 3 * 2^30
    const int firstThirdEnd = INT_MIN + (1 << 30);
    int inFirstThird = 0;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        const int v = random.range(start, end);
        ASSERT_LT(v, end);
        if (v < firstThirdEnd) ++inFirstThird;
    }
    // Chance moves this share by about 0.006, so 0.03 passes an even spread and still catches the
    // biased share of one half.
    EXPECT_NEAR(static_cast<double>(inFirstThird) / draws, 1.0 / 3.0, 0.03);
}

TEST(Random, PointsFallInsideTheUnitShapesAndSpreadOut) {
    Random random(3);
    int octants[8] = {};
    int quadrants[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const Vec3 p = random.insideUnitSphere();
        ASSERT_LE(lengthSquared(p), 1.0f);
        // Each positive coordinate sets one bit of the index, so signs (+, -, +) count in octant
        // 5.
        ++octants[(p.x > 0) + 2 * (p.y > 0) + 4 * (p.z > 0)];
        const Vec2 q = random.insideUnitCircle();
        ASSERT_LE(lengthSquared(q), 1.0f);
        ++quadrants[(q.x > 0) + 2 * (q.y > 0)];
    }
    // An even spread puts about 500 points in each octant and 1000 in each quadrant, well above
    // these floors.
    for (int n : octants) EXPECT_GT(n, 350);
    for (int n : quadrants) EXPECT_GT(n, 800);
}

}  // namespace
}  // namespace samerti
