/*
 * Checks the scalar helpers for angles, wrapping, clamping, interpolation and float comparison
 * against small tables of worked values. Angles are in degrees. Where a test loops over a table,
 * the failure message prints the inputs so that the failing row can be found.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

namespace samerti {
namespace {

// The repeat and pingPong tables reuse this type, with a as the value and b as the length.
struct AngleCase {
    float a;
    float b;
    float expected;
};

TEST(Mathf, DeltaAngleTakesTheShortWayRound) {
    // Results lie above -180 and up to 180, so a half turn reads as +180 in both directions. From
    // 1000 to -1000 is -2000, and adding six full turns gives 160.
    const AngleCase cases[] = {
        {0, 90, 90},   {0, 270, -90},  {350, 10, 20},  {10, 350, -20},     {0, 180, 180},
        {180, 0, 180}, {-720, 30, 30}, {0, 540, 180},  {0, -190, 170},     {45, 45, 0},
        {359, 1, 2},   {1, 359, -2},   {-10, 370, 20}, {1000, -1000, 160},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(deltaAngle(c.a, c.b), c.expected, 1e-3f) << c.a << " to " << c.b;
    }
}

TEST(Mathf, MoveTowardsAngleWrapsAndLands) {
    // From 350 to 10 is +20, so a step of 5 gives 355 and a step of 30 lands on 10 itself, not
    // 370. The last row shows that a negative result is not wrapped into 0 to 360.
    const struct {
        float current, target, maxDelta, expected;
    } cases[] = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5},
        {0, 90, 10, 10},   {0, 90, 90, 90},   {0, -30, 10, -10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(moveTowardsAngle(c.current, c.target, c.maxDelta), c.expected, 1e-4f)
            << c.current << " to " << c.target << " by " << c.maxDelta;
    }
}

TEST(Mathf, RepeatAndPingPongAreNeverNegative) {
    // For the last row, adding 360 to -1e-9 rounds to exactly 360 in float, which would break the
    // rule that the result stays below the length.
    const AngleCase repeats[] = {{5, 3, 2},       {-1, 3, 2},       {-3, 3, 0},      {3, 3, 0},
                                 {0.5f, 1, 0.5f}, {-370, 360, 350}, {-1e-9f, 360, 0}};
    for (const auto& c : repeats) {
        const float r = repeat(c.a, c.b);
        EXPECT_NEAR(r, c.expected, 1e-4f) << "repeat(" << c.a << ", " << c.b << ")";
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, c.b);
    }
    // The wave rises to the length and falls back, with a period of twice the length: 3 gives 1,
    // 5.5 wraps to 1.5, and -1 wraps to 3 and so gives 1.
    const AngleCase bounces[] = {{0, 2, 0}, {1, 2, 1},  {2, 2, 2},      {3, 2, 1},
                                 {4, 2, 0}, {-1, 2, 1}, {5.5f, 2, 1.5f}};
    for (const auto& c : bounces) {
        EXPECT_NEAR(pingPong(c.a, c.b), c.expected, 1e-5f) << "pingPong(" << c.a << ")";
    }
}

TEST(Mathf, ClampLetsTheLowerBoundWinWhenBoundsCross) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 10.0f), 5.0f);
    EXPECT_EQ(clamp(-5.0f, 0.0f, 10.0f), 0.0f);
    EXPECT_EQ(clamp(15.0f, 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(clamp(5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(clamp(50.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(clamp(-50.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(clamp(7, 1, 3), 3);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(-0.5f), 0.0f);
}

TEST(Mathf, SignCountsZeroAsPositive) {
    EXPECT_EQ(sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it must count as positive too. Reading the sign bit
    // would give -1.
    EXPECT_EQ(sign(-0.0f), 1.0f);
    EXPECT_EQ(sign(3.0f), 1.0f);
    EXPECT_EQ(sign(-1e-30f), -1.0f);
}

TEST(Mathf, Interpolation) {
    EXPECT_EQ(lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_EQ(lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_EQ(lerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_EQ(lerpUnclamped(0.0f, 10.0f, -1.0f), -10.0f);
    EXPECT_EQ(inverseLerp(0.0f, 10.0f, 5.0f), 0.5f);
    EXPECT_EQ(inverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
    // A range may run downwards: (2 - 10) / (0 - 10) is 0.8. Equal ends, as in the next check,
    // give 0 instead of dividing by zero.
    EXPECT_EQ(inverseLerp(10.0f, 0.0f, 2.0f), 0.8f);
    EXPECT_EQ(inverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The third argument is the fraction, not a value between the ends. The weight is t * t * (3 -
    // 2t), so 0.25 gives 0.15625, and a fraction above 1 is clamped.
    EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(smoothStep(2.0f, 4.0f, 3.0f), 4.0f);
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(moveTowards(0.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(moveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(moveTowards(5.0f, 5.0f, 0.0f), 5.0f);
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    // The tolerance grows with the operands: 0.5 in a million passes and 10 does not. Near zero it
    // shrinks to a tiny floor, so 1e-6 still differs from 0.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(approximately(1e6f, 1e6f + 10.0f));
    EXPECT_TRUE(approximately(0.0f, 1e-40f));
    EXPECT_FALSE(approximately(0.0f, 1e-6f));
}

}  // namespace
}  // namespace samerti
