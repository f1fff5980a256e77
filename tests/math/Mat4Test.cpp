/*
 * Runs known points and matrices through Mat4 and compares the results with values worked out by
 * hand. Matrices act on column vectors, so in a product the right-hand factor applies first. View
 * space looks along +Z, and both projections map depth to -1 at the near plane and 1 at the far
 * plane. Exact comparison serves where inputs pass through unchanged, and tolerances serve where
 * trigonometry or division rounds.
 */
#include "engine/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace samerti {
namespace {

TEST(Mat4, IsColumnMajorWithTranslationInTheLastColumn) {
    const Mat4 m = Mat4::trs({5, 6, 7}, Quat::identity(), Vec3::one());
    // Column-major storage puts element (row, col) at index col * 4 + row, so the translation in
    // column 3 fills indices 12 to 14 and m(0, 3) reads index 12.
    EXPECT_EQ(m.data()[12], 5.0f);
    EXPECT_EQ(m.data()[13], 6.0f);
    EXPECT_EQ(m.data()[14], 7.0f);
    EXPECT_EQ(m(0, 3), 5.0f);
    EXPECT_EQ(m, transpose(transpose(m)));
    EXPECT_EQ(transpose(m)(3, 0), 5.0f);
    EXPECT_EQ(Mat4::identity() * m, m);
    EXPECT_EQ(m * Mat4::identity(), m);
}

TEST(Mat4, TrsScalesThenRotatesThenMoves) {
    const Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(0, 90, 0), {2, 3, 4});
    // Forward is (0, 0, 1): scaling gives (0, 0, 4), the quarter yaw turns that to (4, 0, 0), and
    // the move adds (1, 2, 3). Scaling after the turn would use the x factor 2 instead of 4.
    EXPECT_TRUE(approximatelyEqual(transformPoint(m, Vec3::forward()), {1 + 4, 2, 3}));
    EXPECT_TRUE(approximatelyEqual(transformPoint(m, Vec3::right()), {1, 2, 3 - 2}));
    EXPECT_TRUE(approximatelyEqual(transformPoint(m, Vec3::up()), {1, 5, 3}));
    // A vector is a direction, so the translation must not be added.
    EXPECT_TRUE(approximatelyEqual(transformVector(m, Vec3::forward()), {4, 0, 0}));
    // A parent's matrix times a child's places the child in the parent's space.
    const Mat4 child = Mat4::trs({0, 0, 2}, Quat::euler(90, 0, 0), Vec3::one());
    const Vec3 p{0.5f, -1, 3};
    EXPECT_TRUE(approximatelyEqual(transformPoint(m * child, p),
                                   transformPoint(m, transformPoint(child, p))));
}

TEST(Mat4, InverseRoundTrips) {
    Mat4 general;
    // The bottom row is not 0 0 0 1, so a shortcut inverse meant for affine matrices would fail
    // here.
    const float values[16] = {2, 0.5f, -1, 0, 3, 1, 0, 0.25f, -2, 4, 1, 0, 1, -3, 2, 1};
    for (int i = 0; i < 16; ++i) general.m[static_cast<std::size_t>(i)] = values[i];
    const Mat4 cases[] = {
        Mat4::identity(),
        Mat4::trs({1, 2, 3}, Quat::euler(30, 60, 45), {1, 1, 1}),
        Mat4::trs({-40, 0.5f, 30}, Quat::euler(-10, 370, 5), {0.5f, 2, 8}),
        Mat4::perspective(60, 16.0f / 9.0f, 0.1f, 1000),
        Mat4::orthographic(-8, 8, -4.5f, 4.5f, -1, 100),
        general,
    };
    for (const auto& m : cases) {
        const auto inv = inverse(m);
        ASSERT_TRUE(inv.has_value()) << m;
        EXPECT_TRUE(approximatelyEqual(m * *inv, Mat4::identity(), 1e-4f)) << m;
        EXPECT_TRUE(approximatelyEqual(*inv * m, Mat4::identity(), 1e-4f)) << m;
        const Vec3 p{0.3f, -0.7f, 5};
        // For the projection and the general matrix w is not 1, so this round trip holds only
        // because transformPoint divides by w both ways.
        EXPECT_TRUE(approximatelyEqual(transformPoint(*inv, transformPoint(m, p)), p, 1e-3f)) << m;
    }
}

TEST(Mat4, InverseRefusesSingularMatrices) {
    EXPECT_FALSE(inverse(Mat4{}).has_value());
    EXPECT_FALSE(inverse(Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {0, 1, 1})).has_value());
    Mat4 sameRows = Mat4::identity();
    sameRows(1, 0) = 1;
    sameRows(1, 1) = 0;  // row 1 now equals row 0
    EXPECT_FALSE(inverse(sameRows).has_value());
    // Flattening onto a tilted plane: singular, though rounding leaves a tiny determinant.
    const Vec3 n = normalized(Vec3{1, 2, 3});
    Mat4 flatten = Mat4::identity();
    const float nv[3] = {n.x, n.y, n.z};
    for (int row = 0; row < 3; ++row) {
        // Subtracting the product of n with itself removes the part of a vector along n. n itself
        // maps to zero, so no inverse can exist.
        for (int col = 0; col < 3; ++col) flatten(row, col) -= nv[row] * nv[col];
    }
    EXPECT_FALSE(inverse(flatten).has_value());
    // Tiny but well-shaped is not singular: a small object's matrix still inverts.
    EXPECT_TRUE(inverse(Mat4::trs({}, Quat::euler(10, 20, 30), {1e-3f, 1e-3f, 1e-3f})));
}

TEST(Mat4, PerspectiveMapsTheFrustumOntoClipSpace) {
    const float fov = 60, aspect = 2, near = 0.5f, far = 100;
    const Mat4 p = Mat4::perspective(fov, aspect, near, far);
    // The field of view is vertical. At depth 10 the top edge lies at 10 * tan(30°), about 5.77,
    // and with aspect 2 the right edge at about 11.55.
    const float halfHeight = std::tan(fov * kDeg2Rad / 2);
    struct Case {
        Vec3 view;
        Vec3 ndc;
    };
    const Case cases[] = {
        {{0, 0, near}, {0, 0, -1}},
        {{0, 0, far}, {0, 0, 1}},
        {{10 * halfHeight * aspect, 0, 10}, {1, 0, 0}},  // right edge
        {{0, -10 * halfHeight, 10}, {0, -1, 0}},         // bottom edge
        {{-3 * halfHeight * aspect, 3 * halfHeight, 3}, {-1, 1, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 ndc = transformPoint(p, c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f) << c.view;
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f) << c.view;
        // A zero here means the depth is not checked. Depth is not linear: the point at 10 lands
        // near 0.91.
        if (c.ndc.z != 0) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f) << c.view;
        }
        EXPECT_FLOAT_EQ((p * Vec4{c.view.x, c.view.y, c.view.z, 1}).w, c.view.z);
    }
    // Farther points get larger depth.
    EXPECT_LT(transformPoint(p, {0, 0, 5}).z, transformPoint(p, {0, 0, 6}).z);
}

TEST(Mat4, OrthographicMapsTheBoxOntoClipSpace) {
    const Mat4 o = Mat4::orthographic(-8, 8, -4, 6, 1, 101);
    EXPECT_TRUE(approximatelyEqual(transformPoint(o, {-8, -4, 1}), {-1, -1, -1}));
    EXPECT_TRUE(approximatelyEqual(transformPoint(o, {8, 6, 101}), {1, 1, 1}));
    // The middle of the box, (0, 1, 51), must land on the origin.
    EXPECT_TRUE(approximatelyEqual(transformPoint(o, {0, 1, 51}), {0, 0, 0}));
    EXPECT_EQ((o * Vec4{3, 3, 3, 1}).w, 1.0f);
}

}  // namespace
}  // namespace samerti
