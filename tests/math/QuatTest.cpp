/*
 * Fixes what a rotation means in the engine's frame and checks that the ways of building, reading,
 * blending and stepping rotations agree on it. Euler angles are degrees applied in the order Z, X,
 * Y, and products apply their right-hand factor first. A quaternion and its negation are the same
 * rotation, so the tests often compare rotated vectors or angles read back instead of components.
 * Random inputs come from fixed seeds, which makes a failure repeatable. Degenerate input, such as
 * a zero direction or axis, is expected to give the identity.
 */
#include "engine/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

namespace samerti {
namespace {

// Euler triples compared angle by angle, so 359.9999 and 0 count as the same reading.
::testing::AssertionResult sameAngles(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    // deltaAngle is signed, so its size is compared. A NaN difference fails the comparisons below
    // and is reported as a mismatch.
    const float dx = std::fabs(deltaAngle(actual.x, expected.x));
    const float dy = std::fabs(deltaAngle(actual.y, expected.y));
    const float dz = std::fabs(deltaAngle(actual.z, expected.z));
    if (dx <= tolerance && dy <= tolerance && dz <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// The frame's meaning: what each Euler rotation does to the basis directions.
struct EulerVectorCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(QuatEuler, RotatesVectorsAsTheFrameDefines) {
    const float h = std::sqrt(0.5f);
    // Trace {90, 0, 90} on right: the roll lifts right to up, then the pitch swings up to forward.
    // With the pitch first, right would stay put and the roll would leave it at up.
    const EulerVectorCase cases[] = {
        {{0, 0, 0}, Vec3::forward(), Vec3::forward()},
        {{90, 0, 0}, Vec3::forward(), Vec3::down()},  // +X pitches the view down
        {{-90, 0, 0}, Vec3::forward(), Vec3::up()},
        {{45, 0, 0}, Vec3::forward(), {0, -h, h}},
        {{0, 90, 0}, Vec3::forward(), Vec3::right()},  // +Y turns right
        {{0, -90, 0}, Vec3::forward(), Vec3::left()},
        {{0, 180, 0}, Vec3::forward(), Vec3::back()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()},  // +Z rolls right toward up
        {{0, 0, 90}, Vec3::forward(), Vec3::forward()},
        // Order Z, then X, then Y: each case below comes out differently in any other order.
        {{90, 0, 90}, Vec3::right(), Vec3::forward()},
        {{90, 90, 0}, Vec3::right(), Vec3::back()},
        {{0, 90, 90}, Vec3::right(), Vec3::up()},
        {{90, 90, 0}, Vec3::forward(), Vec3::down()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(approximatelyEqual(Quat::euler(c.euler) * c.input, c.expected))
            << "euler " << c.euler << " on " << c.input << " gave "
            << Quat::euler(c.euler) * c.input;
    }
}

TEST(QuatEuler, MatchesTheComposedAxisRotations) {
    struct Case {
        Vec3 euler;
        Quat expected;
    };
    // The components hold half angles: a pitch of 100 gives sin 50° = 0.766 and cos 50° = 0.643. A
    // yaw of 370 has the half angle 185, whose cosine is negative, which is why w is negative in
    // that row.
    const Case cases[] = {
        {{90, 0, 0}, {0.707107f, 0, 0, 0.707107f}},
        {{0, 90, 0}, {0, 0.707107f, 0, 0.707107f}},
        {{0, 0, 90}, {0, 0, 0.707107f, 0.707107f}},
        {{30, 60, 45}, {0.391904f, 0.360423f, 0.200562f, 0.822363f}},
        {{-10, 370, 0}, {0.086824f, -0.086824f, -0.007596f, -0.992404f}},
        {{100, 0, 0}, {0.766044f, 0, 0, 0.642788f}},
    };
    for (const auto& c : cases) {
        const Quat q = Quat::euler(c.euler);
        EXPECT_TRUE(approximatelyEqual(q, c.expected, 1e-3f)) << c.euler << " gave " << q;
        // Read from right to left, this rolls about forward, pitches about right, then yaws about
        // up. It builds the rotation independently of the euler formula.
        const Quat composed = angleAxis(c.euler.y, Vec3::up()) *
                              angleAxis(c.euler.x, Vec3::right()) *
                              angleAxis(c.euler.z, Vec3::forward());
        EXPECT_TRUE(approximatelyEqual(q, composed, 1e-3f)) << c.euler;
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-6f);
    }
    EXPECT_EQ(Quat::euler(1, 2, 3), Quat::euler(Vec3{1, 2, 3}));
}

TEST(QuatEuler, ReadsBackInZeroTo360) {
    struct Case {
        Vec3 input;
        Vec3 expected;
    };
    // At pitch 90 the roll is taken from the yaw, 30 - 20 = 10, and at pitch 270 it is added, 30 +
    // 20 = 50. The roll then reads 0, because yaw and roll turn about the same line there and
    // cannot be told apart.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, 370, 0}, {350, 10, 0}},
        {{30, 60, 45}, {30, 60, 45}},
        {{0, -45, 0}, {0, 315, 0}},
        {{0, 720, -30}, {0, 0, 330}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{89, 0, 0}, {89, 0, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // past straight down: the same rotation, upright reading
        {{-45, -135, -170}, {315, 225, 190}},
        // Straight down or up the roll folds into the yaw.
        {{90, 30, 20}, {90, 10, 0}},
        {{270, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 read = eulerAngles(Quat::euler(c.input));
        EXPECT_TRUE(sameAngles(read, c.expected)) << "from " << c.input;
    }
}

TEST(QuatEuler, ReadBackRebuildsTheRotationAndStaysInRange) {
    // The fixed seed gives the same 2000 inputs on each run, so a failing triple can be
    // reproduced.
    Random random(7);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 input{random.range(-720.0f, 720.0f), random.range(-720.0f, 720.0f),
                         random.range(-720.0f, 720.0f)};
        const Quat q = Quat::euler(input);
        const Vec3 read = eulerAngles(q);
        for (float a : {read.x, read.y, read.z}) {
            ASSERT_GE(a, 0.0f) << input;
            ASSERT_LT(a, 360.0f) << input;
        }
        // The rotations are compared, not the angles, because different triples can name the same
        // rotation. 100, 0, 0 reads back as 80, 180, 180, for example.
        ASSERT_TRUE(approximatelyEqual(Quat::euler(read), q, 0.01f)) << input << " read " << read;
    }
    // A hair below zero must not read as 360.
    const Vec3 tiny = eulerAngles(Quat::euler(-1e-6f, -1e-6f, -1e-6f));
    EXPECT_LT(tiny.x, 360.0f);
    EXPECT_LT(tiny.y, 360.0f);
    EXPECT_LT(tiny.z, 360.0f);
}

TEST(QuatLookRotation, FacesTheMainDirections) {
    struct Case {
        Vec3 forward;
        Vec3 up;
        Vec3 expectedEuler;
    };
    // Looking straight up or down makes the up hint parallel to forward, so the hint cannot settle
    // the roll. These rows expect yaw and roll to read 0 there.
    const Case cases[] = {
        {Vec3::forward(), Vec3::up(), {0, 0, 0}},
        {Vec3::right(), Vec3::up(), {0, 90, 0}},
        {Vec3::back(), Vec3::up(), {0, 180, 0}},
        {Vec3::left(), Vec3::up(), {0, 270, 0}},
        {Vec3::down(), Vec3::up(), {90, 0, 0}},
        {Vec3::up(), Vec3::up(), {270, 0, 0}},
        {{1, 0, 1}, Vec3::up(), {0, 45, 0}},
        {{0, -1, 1}, Vec3::up(), {45, 0, 0}},
        {{-3, 0, -3}, Vec3::up(), {0, 225, 0}},
        {{0, 0, 5}, {0, 2, 0}, {0, 0, 0}},              // lengths do not matter
        {Vec3::forward(), Vec3::right(), {0, 0, 270}},  // up turned onto right: a roll
        {Vec3::forward(), {0, 1, 1}, {0, 0, 0}},        // up is made square to forward
    };
    for (const auto& c : cases) {
        const Quat q = lookRotation(c.forward, c.up);
        EXPECT_TRUE(sameAngles(eulerAngles(q), c.expectedEuler))
            << "look " << c.forward << " up " << c.up;
        // This check does not go through eulerAngles, so an error shared by the reader and the
        // builder cannot hide.
        EXPECT_TRUE(approximatelyEqual(q * Vec3::forward(), normalized(c.forward)));
    }
}

TEST(QuatLookRotation, ZeroForwardGivesIdentity) {
    // A zero vector gives no direction to face. The result must be exactly the identity, and an up
    // hint makes no difference.
    EXPECT_EQ(lookRotation(Vec3::zero()), Quat::identity());
    EXPECT_EQ(lookRotation(Vec3::zero(), Vec3::right()), Quat::identity());
}

TEST(QuatLookRotation, KeepsUpAsHighAsItCan) {
    Random random(11);
    for (int i = 0; i < 500; ++i) {
        const Vec3 dir = random.insideUnitSphere();
        // Very short vectors are skipped, as are directions within about 8 degrees of vertical,
        // where the horizontal part that fixes the right axis is small and rounding weighs more.
        if (length(dir) < 0.1f || std::fabs(normalized(dir).y) > 0.99f) continue;
        const Quat q = lookRotation(dir);
        const Vec3 f = q * Vec3::forward();
        const Vec3 r = q * Vec3::right();
        ASSERT_TRUE(approximatelyEqual(f, normalized(dir))) << dir;
        // A level right axis means there is no roll. The check below it rules out the other level
        // answer, which is upside down.
        ASSERT_NEAR(r.y, 0.0f, 1e-4f) << "right stays level for " << dir;
        ASSERT_GT((q * Vec3::up()).y, 0.0f) << dir;
    }
}

TEST(QuatSlerp, UnclampedExtrapolatesAlongTheArc) {
    const Quat a = Quat::identity();
    const Quat b = Quat::euler(0, 90, 0);
    struct Case {
        float t;
        float expectedYaw;
    };
    // A fraction outside 0 to 1 continues along the same arc: -0.5 gives a yaw of -45, which reads
    // as 315, and 1.5 gives 135.
    const Case cases[] = {{-0.5f, 315}, {0, 0}, {0.25f, 22.5f}, {0.5f, 45}, {1, 90}, {1.5f, 135}};
    for (const auto& c : cases) {
        const Quat q = slerpUnclamped(a, b, c.t);
        EXPECT_TRUE(sameAngles(eulerAngles(q), {0, c.expectedYaw, 0})) << "t = " << c.t;
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(QuatSlerp, ClampedStopsAtTheEnds) {
    const Quat a = Quat::euler(0, 0, 0);
    const Quat b = Quat::euler(0, 90, 0);
    EXPECT_TRUE(approximatelyEqual(slerp(a, b, 1.5f), b));
    EXPECT_TRUE(approximatelyEqual(slerp(a, b, -0.5f), a));
    EXPECT_TRUE(approximatelyEqual(slerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
    EXPECT_TRUE(approximatelyEqual(lerp(a, b, 1.5f), b));
    // Halfway along, the normalised straight blend meets the arc by symmetry. At other fractions
    // between the ends lerp and slerp differ, so this comparison holds only for 0.5.
    EXPECT_TRUE(approximatelyEqual(lerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
}

TEST(QuatSlerp, TakesTheShortWayRound) {
    const Quat a = Quat::euler(0, 10, 0);
    const Quat b = Quat::euler(0, 350, 0);
    const Quat flipped{-b.x, -b.y, -b.z, -b.w};  // the same rotation, other hemisphere
    // From yaw 10 to 350 the short way is -20, so half of it reads 0 and twice it gives -30, read
    // as 330. The flipped target must give the same readings, so the blend has to choose the
    // nearer sign first.
    for (const Quat& target : {b, flipped}) {
        EXPECT_TRUE(sameAngles(eulerAngles(slerpUnclamped(a, target, 0.5f)), {0, 0, 0}));
        EXPECT_TRUE(sameAngles(eulerAngles(lerp(a, target, 0.5f)), {0, 0, 0}));
        EXPECT_TRUE(sameAngles(eulerAngles(slerpUnclamped(a, target, 2.0f)), {0, 330, 0}));
    }
}

// The usual slerp weights divide by the sine of the arc, which is almost zero here. Without a
// fallback for tiny arcs the result could be NaN or infinite.
TEST(QuatSlerp, NearlyEqualRotationsStayFinite) {
    const Quat a = Quat::euler(0, 30, 0);
    const Quat b = Quat::euler(0, 30.00001f, 0);
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f}) {
        const Quat q = slerpUnclamped(a, b, t);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << t;
        EXPECT_TRUE(approximatelyEqual(q, a, 0.01f)) << t;
    }
}

TEST(QuatAngle, MeasuresDegreesBetweenRotations) {
    struct Case {
        Quat a;
        Quat b;
        float expected;
    };
    const Quat i = Quat::identity();
    // The dot product of two unit quaternions is the cosine of half the angle between them. Its
    // size is used, so opposite signs measure 0. Above 0.999999, which is a turn of about 0.16
    // degrees, the angle counts as 0.
    const Case cases[] = {
        {i, i, 0},
        {i, Quat::euler(0, 90, 0), 90},
        {i, Quat::euler(0, 180, 0), 180},
        {Quat::euler(0, 10, 0), Quat::euler(0, 350, 0), 20},
        {Quat::euler(30, 0, 0), Quat::euler(-30, 0, 0), 60},
        {i, angleAxis(360, Vec3::up()), 0},      // -identity: the same rotation
        {i, angleAxis(0.2f, Vec3::up()), 0.2f},  // |dot| = 0.9999985, just counted
        {i, angleAxis(0.15f, Vec3::up()), 0},    // |dot| = 0.9999991 > 0.999999
        {i, angleAxis(0.1f, Vec3::right()), 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(angle(c.a, c.b), c.expected, 1e-2f) << c.a << " to " << c.b;
        EXPECT_FLOAT_EQ(angle(c.a, c.b), angle(c.b, c.a));
    }
}

TEST(QuatRotateTowards, StepsByAtMostTheLimitAndNeverOvershoots) {
    const Quat from = Quat::identity();
    const Quat to = Quat::euler(0, 90, 0);
    struct Case {
        float maxDegrees;
        float expectedYaw;
    };
    // A limit of 0 leaves the rotation where it is, and a limit above the remaining 90 degrees
    // lands on the target without passing it.
    const Case cases[] = {{0, 0}, {30, 30}, {89, 89}, {90, 90}, {200, 90}, {1e6f, 90}};
    for (const auto& c : cases) {
        EXPECT_TRUE(sameAngles(eulerAngles(rotateTowards(from, to, c.maxDegrees)),
                               {0, c.expectedYaw, 0}, 1e-2f))
            << "max " << c.maxDegrees;
    }
}

TEST(QuatRotateTowards, ReachesTheTargetExactlyAndStaysThere) {
    const Quat to = Quat::euler(20, 135, 0);
    Quat current = Quat::euler(0, -40, 10);
    float previous = angle(current, to);
    int steps = 0;
    // The loop ends on exact equality, so the final step must return the target itself. The cap of
    // 100 keeps a step that never arrives from hanging the test.
    while (current != to && steps < 100) {
        current = rotateTowards(current, to, 7.0f);
        const float now = angle(current, to);
        ASSERT_LE(now, previous + 1e-3f);
        ASSERT_GE(previous - now, 0.0f);
        previous = now;
        ++steps;
    }
    EXPECT_EQ(current, to);  // the target itself, not a near copy
    // No two rotations are more than 180 degrees apart, so steps of 7 need at most 26. The bound
    // of 30 leaves room for rounding.
    EXPECT_LE(steps, 30);
    EXPECT_EQ(rotateTowards(current, to, 7.0f), to);
    // Within the 0.999999 band the target is taken whatever the limit.
    EXPECT_EQ(rotateTowards(Quat::identity(), angleAxis(0.1f, Vec3::up()), 0.0f),
              angleAxis(0.1f, Vec3::up()));
}

TEST(QuatFromTo, TurnsOneDirectionOntoAnother) {
    struct Case {
        Vec3 from;
        Vec3 to;
    };
    // For opposite directions the cross product is zero and gives no axis, so a perpendicular one
    // has to be picked. Many are valid, so the loop checks where the vector lands and not which
    // axis was used. Lengths do not matter, as the last row shows.
    const Case cases[] = {
        {Vec3::forward(), Vec3::right()}, {Vec3::forward(), Vec3::back()},
        {Vec3::up(), Vec3::down()},       {Vec3::right(), Vec3::left()},
        {{1, 2, 3}, {-2, 0.5f, 4}},       {{0, 0, 2}, {0, 0, 7}},
    };
    for (const auto& c : cases) {
        const Quat q = fromToRotation(c.from, c.to);
        EXPECT_TRUE(approximatelyEqual(q * normalized(c.from), normalized(c.to)))
            << c.from << " to " << c.to << " gave " << q * normalized(c.from);
    }
    // With no starting direction there is nothing to turn, so the result is the identity.
    EXPECT_EQ(fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
    // The shortest turn: a quarter turn leaves the perpendicular axis alone.
    EXPECT_TRUE(approximatelyEqual(fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::up(),
                                   Vec3::up()));
}

TEST(QuatAlgebra, ComposesAndInverts) {
    const Quat a = Quat::euler(10, 20, 30);
    const Quat b = Quat::euler(-50, 100, 5);
    const Vec3 v{0.3f, -2, 5};
    // The product applies b first and then a, the same order as the nested form.
    EXPECT_TRUE(approximatelyEqual((a * b) * v, a * (b * v)));
    EXPECT_TRUE(approximatelyEqual(inverse(a) * (a * v), v));
    EXPECT_TRUE(approximatelyEqual(a * inverse(a), Quat::identity()));
    // The input is the identity scaled by 2. A quaternion that is not unit length must still
    // invert to the right rotation.
    EXPECT_TRUE(approximatelyEqual(inverse(Quat{0, 0, 0, 2}), Quat::identity()));
    EXPECT_EQ(normalized(Quat{0, 0, 0, 0}), Quat::identity());
    // Dividing by the length, about 2.828, gives 0.7071 in y and w: the sine and cosine of 45
    // degrees, half of the quarter turn.
    EXPECT_TRUE(approximatelyEqual(normalized(Quat{0, 2, 0, 2}), Quat::euler(0, 90, 0)));
    EXPECT_TRUE(approximatelyEqual(angleAxis(90, Vec3::up()), Quat::euler(0, 90, 0)));
    EXPECT_TRUE(approximatelyEqual(angleAxis(90, {0, 5, 0}), Quat::euler(0, 90, 0)));
    EXPECT_EQ(angleAxis(90, Vec3::zero()), Quat::identity());
    Quat c = a;
    c *= b;
    // Compound assignment multiplies on the right, so b acts before a. Swapping the operands would
    // give another rotation.
    EXPECT_EQ(c, a * b);
}

}  // namespace
}  // namespace samerti
