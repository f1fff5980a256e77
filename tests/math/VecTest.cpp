/*
 * Checks the vector types' arithmetic, products, lengths, angles, stepping, blending and
 * projections on values that can be worked out by hand. The frame is left-handed, with right, up
 * and forward as +X, +Y and +Z. Much of it concerns degenerate input: zero or tiny vectors must
 * give a defined result instead of NaN. Exact equality is used where the arithmetic is exact or
 * the result must be the target itself.
 */
#include "engine/math/Vec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace samerti {
namespace {

TEST(Vec, ArithmeticAndComparison) {
    Vec3 a{1, 2, 3};
    const Vec3 b{-4, 0.5f, 2};
    // The outer parentheses are needed because braces do not stop the macro from splitting its
    // arguments at the commas.
    EXPECT_EQ(a + b, (Vec3{-3, 2.5f, 5}));
    EXPECT_EQ(a - b, (Vec3{5, 1.5f, 1}));
    EXPECT_EQ(-a, (Vec3{-1, -2, -3}));
    EXPECT_EQ(a * 2.0f, 2.0f * a);
    EXPECT_EQ(a / 2.0f, (Vec3{0.5f, 1, 1.5f}));
    EXPECT_EQ(scale(a, b), (Vec3{-4, 1, 6}));
    a += b;
    a -= b;
    a *= 3.0f;
    EXPECT_EQ(a, (Vec3{3, 6, 9}));
    EXPECT_NE(a, b);
    EXPECT_EQ((Vec2{1, 2} + Vec2{3, 4}) * 0.5f, (Vec2{2, 3}));
    EXPECT_EQ(scale(Vec4{1, 2, 3, 4}, Vec4{2, 2, 2, 0.5f}), (Vec4{2, 4, 6, 2}));
    EXPECT_FLOAT_EQ(dot(Vec4{1, 2, 3, 4}, Vec4{1, 1, 1, 1}), 10.0f);
}

TEST(Vec, CrossFollowsTheLeftHandedFrame) {
    // The cyclic order right, up, forward gives positive results, and swapping the operands flips
    // the sign, as the last check shows.
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::up()), Vec3::left());
}

TEST(Vec, LengthsAndNormalising) {
    EXPECT_FLOAT_EQ(length(Vec3{3, 4, 12}), 13.0f);
    EXPECT_FLOAT_EQ(lengthSquared(Vec3{3, 4, 12}), 169.0f);
    EXPECT_FLOAT_EQ(distance(Vec3{1, 1, 1}, Vec3{4, 5, 1}), 5.0f);
    EXPECT_FLOAT_EQ(length(Vec2{3, 4}), 5.0f);
    EXPECT_TRUE(approximatelyEqual(normalized(Vec3{0, 0, 9}), Vec3::forward()));
    EXPECT_TRUE(approximatelyEqual(normalized(Vec2{-2, 0}), Vec2::left()));
    EXPECT_EQ(normalized(Vec3::zero()), Vec3::zero());
    // A length this small is treated as zero, because dividing by it would blow rounding noise up
    // into a direction.
    EXPECT_EQ(normalized(Vec3{1e-7f, 0, 0}), Vec3::zero());
    EXPECT_EQ(normalized(Vec2::zero()), Vec2::zero());
}

TEST(Vec, AngleBetweenDirections) {
    struct Case {
        Vec3 a;
        Vec3 b;
        float expected;
    };
    // The 45 degree row has the cosine 5 / (1.414 * 5) = 0.707. In the last row the vectors are
    // perpendicular, but their lengths multiply to 1e-16, so the angle reads 0 instead of 90.
    const Case cases[] = {
        {Vec3::forward(), Vec3::forward(), 0},
        {Vec3::forward(), Vec3::right(), 90},
        {Vec3::forward(), Vec3::back(), 180},
        {{1, 0, 1}, {0, 0, 5}, 45},
        {{2, 2, 2}, {1, 1, 1}, 0},  // cosine a hair above 1 is clamped, not NaN
        {{-3, -3, -3}, {1, 1, 1}, 180},
        {Vec3::zero(), Vec3::forward(), 0},
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},  // lengths' product below 1e-15
    };
    for (const auto& c : cases) {
        const float a = angleBetween(c.a, c.b);
        ASSERT_FALSE(std::isnan(a)) << c.a << c.b;
        EXPECT_NEAR(a, c.expected, 1e-2f) << c.a << " and " << c.b;
    }
    // The joystick measures its stick against straight up.
    EXPECT_NEAR(angleBetween(Vec2{1, 1}, Vec2::up()), 45.0f, 1e-3f);
    EXPECT_NEAR(angleBetween(Vec2{0, -1}, Vec2::up()), 180.0f, 1e-3f);
    EXPECT_EQ(angleBetween(Vec2::zero(), Vec2::up()), 0.0f);
}

TEST(Vec, MoveTowardsNeverPassesTheTarget) {
    struct Case {
        Vec3 current;
        Vec3 target;
        float maxDelta;
        Vec3 expected;
    };
    // The distance is 5, so a step of 2 covers two fifths of (3, 4, 0), which is (1.2, 1.6, 0). In
    // the last row the distance is zero, and it must not be divided by.
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 2, {1.2f, 1.6f, 0}},    {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},         {{0, 0, 0}, {3, 4, 0}, 0, {0, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, -1, {-0.6f, -0.8f, 0}},  // a negative step backs away
        {{1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(approximatelyEqual(moveTowards(c.current, c.target, c.maxDelta), c.expected))
            << c.current << " to " << c.target << " by " << c.maxDelta;
    }
    // Landing is exact so callers can test arrival with ==.
    Vec3 p{-7, 2, 9};
    const Vec3 target{0.1f, 0.2f, 0.3f};
    // The start is about 11.4 away, so 12 unit steps should arrive. The limit of 20 ends the loop
    // if exact landing fails.
    for (int i = 0; i < 20 && p != target; ++i) p = moveTowards(p, target, 1.0f);
    EXPECT_EQ(p, target);
    EXPECT_EQ(moveTowards(Vec2{0, 0}, Vec2{0, 10}, 4), (Vec2{0, 4}));
}

TEST(Vec, LerpClampsAndLerpUnclampedExtrapolates) {
    const Vec3 a{0, 10, 0};
    const Vec3 b{10, 20, -10};
    EXPECT_EQ(lerp(a, b, 0.5f), (Vec3{5, 15, -5}));
    EXPECT_EQ(lerp(a, b, 2.0f), b);
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    // The result is a + (b - a) * t, so at 2 it goes as far past b as b is from a.
    EXPECT_EQ(lerpUnclamped(a, b, 2.0f), (Vec3{20, 30, -20}));
    EXPECT_EQ(lerpUnclamped(a, b, -1.0f), (Vec3{-10, 0, 10}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{2, 4}, 1.5f), (Vec2{2, 4}));
}

TEST(Vec, ProjectionsSplitAVector) {
    const Vec3 v{3, 4, 5};
    EXPECT_TRUE(approximatelyEqual(project(v, {0, 10, 0}), {0, 4, 0}));
    EXPECT_TRUE(approximatelyEqual(projectOnPlane(v, Vec3::up()), {3, 0, 5}));
    // The dot product is 7 and the axis has squared length 2, so the axis is scaled by 3.5. The
    // axis need not be unit length.
    EXPECT_TRUE(approximatelyEqual(project(v, {1, 1, 0}), {3.5f, 3.5f, 0}));
    EXPECT_TRUE(approximatelyEqual(project(v, {1, 1, 0}) + projectOnPlane(v, {1, 1, 0}), v));
    EXPECT_EQ(project(v, Vec3::zero()), Vec3::zero());
    // A zero normal defines no plane, so nothing is removed and the vector comes back unchanged.
    EXPECT_EQ(projectOnPlane(v, Vec3::zero()), v);
}

TEST(Vec, PrintsForTestMessages) {
    // Test messages rely on this format, and whole numbers print without a decimal point.
    EXPECT_EQ(::testing::PrintToString(Vec3{1, -2.5f, 3}), "(1, -2.5, 3)");
    EXPECT_EQ(::testing::PrintToString(Vec2{0, 1}), "(0, 1)");
}

}  // namespace
}  // namespace samerti
