/*
 * Tests Matrix against worked numbers: point mapping, the order of composition, exact quarter
 * turns and transforms about a point. It also covers the post and pre helpers, the inverse and
 * determinant, exact equality and the two text forms.
 */
#include "platform/geom/matrix.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::geom {
namespace {

// Component-wise closeness, for results that pass through tan or division and so are not exact.
void expect_near(Point p, Point q, double eps = 1e-12) {
    EXPECT_NEAR(p.x, q.x, eps);
    EXPECT_NEAR(p.y, q.y, eps);
}

TEST(Matrix, MapsPointsAsSvgDoes) {
    Matrix m{1, 2, 3, 4, 5, 6};
    // (1, 1) maps to (a + c + e, b + d + f) = (9, 12); the vector form drops e and f, giving (4,
    // 6).
    EXPECT_EQ(m.apply({1, 1}), Point(1 + 3 + 5, 2 + 4 + 6));
    EXPECT_EQ(m.apply_vector({1, 1}), Point(4, 6));
}

TEST(Matrix, CompositionAppliesRightOperandFirst) {
    Matrix t = Matrix::translation(10, 0);
    Matrix s = Matrix::scaling(2, 2);
    // "translate(10) scale(2)": scale first, then translate.
    EXPECT_EQ((t * s).apply({1, 1}), Point(12, 2));
    Matrix m = s;
    m.post_translate(10, 0);
    EXPECT_EQ(m, t * s);
    Matrix n = s;
    n.pre_translate(10, 0);
    EXPECT_EQ(n, s * t);
    // Here the translation acts first, taking (1, 1) to (11, 1), and the scale then doubles it.
    EXPECT_EQ(n.apply({1, 1}), Point(22, 2));
}

TEST(Matrix, QuarterTurnsAreExact) {
    Matrix r = Matrix::rotation(M_PI / 2);
    // Exact equality holds only because rotation snaps quarter turns to exact zeros and ones.
    EXPECT_EQ(r, Matrix(0, 1, -1, 0, 0, 0));
    EXPECT_EQ(Matrix::rotation(M_PI), Matrix(-1, 0, 0, -1, 0, 0));
    EXPECT_EQ(Matrix::rotation(-M_PI / 2), Matrix(0, -1, 1, 0, 0, 0));
    // y down: +90 degrees turns (1, 0) to (0, 1), clockwise on screen.
    EXPECT_EQ(r.apply({1, 0}), Point(0, 1));
}

TEST(Matrix, AboutAPoint) {
    Matrix r = Matrix::rotation(M_PI / 2, 10, 10);
    EXPECT_EQ(r.apply({10, 10}), Point(10, 10));
    // (20, 10) sits 10 to the right of the centre and turns to 10 below it.
    EXPECT_EQ(r.apply({20, 10}), Point(10, 20));
    Matrix s = Matrix::scaling(2, 3, 5, 5);
    EXPECT_EQ(s.apply({5, 5}), Point(5, 5));
    // (6, 6) is one unit from the centre (5, 5) on each axis, scaled to 2 and 3.
    EXPECT_EQ(s.apply({6, 6}), Point(7, 8));
    Matrix k = Matrix::skewing_x(M_PI / 4, 0, 10);
    // tan(pi / 4) is not exactly 1 in doubles, so the skew results are compared with a tolerance.
    expect_near(k.apply({0, 10}), {0, 10});
    expect_near(k.apply({0, 20}), {10, 20});
    Matrix ky = Matrix::skewing_y(M_PI / 4);
    expect_near(ky.apply({10, 0}), {10, 10});
}

TEST(Matrix, PostAndPreScaleRotateSkew) {
    Matrix m = Matrix::translation(100, 0);
    m.post_scale(2, 2);
    // The scale acts after the translation: the origin goes to (100, 0), then to (200, 0).
    EXPECT_EQ(m.apply({0, 0}), Point(200, 0));
    Matrix n = Matrix::translation(100, 0);
    n.pre_scale(2, 2);
    // The scale acts first: (1, 0) becomes (2, 0), then (102, 0).
    EXPECT_EQ(n.apply({1, 0}), Point(102, 0));
    Matrix r = Matrix::translation(1, 0);
    r.post_rotate(M_PI / 2);
    EXPECT_EQ(r.apply({0, 0}), Point(0, 1));
    Matrix q = Matrix::translation(1, 0);
    q.pre_rotate(M_PI / 2);
    // The quarter turn moves (1, 0) to (0, 1) before the translation adds 1 to x.
    EXPECT_EQ(q.apply({1, 0}), Point(1, 1));
    Matrix k;
    // post_skew_y(0) uses tan 0 and changes nothing; the chain shows that each method returns the
    // matrix.
    k.post_skew_x(M_PI / 4).post_skew_y(0);
    expect_near(k.apply({0, 1}), {1, 1});
    Matrix j;
    j.pre_skew_y(M_PI / 4);
    expect_near(j.apply({1, 0}), {1, 1});
}

TEST(Matrix, InverseAndDeterminant) {
    Matrix m{2, 1, -1, 3, 7, -4};
    // 2 * 3 - 1 * (-1) = 7.
    EXPECT_EQ(m.determinant(), 7);
    auto inv = m.inverse();
    ASSERT_TRUE(inv);
    Matrix id = *inv * m;
    EXPECT_NEAR(id.a, 1, 1e-15);
    EXPECT_NEAR(id.b, 0, 1e-15);
    EXPECT_NEAR(id.c, 0, 1e-15);
    EXPECT_NEAR(id.d, 1, 1e-15);
    EXPECT_NEAR(id.e, 0, 1e-14);
    EXPECT_NEAR(id.f, 0, 1e-14);
    expect_near(inv->apply(m.apply({3, 5})), {3, 5}, 1e-13);
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse.
    EXPECT_FALSE(Matrix(1, 2, 2, 4, 0, 0).inverse());
    EXPECT_EQ(Matrix::scaling(1, -1).determinant(), -1);
    // The |determinant| of scaling(1000, -1000) is 1e6, whose square root is 1000.
    EXPECT_EQ(Matrix::scaling(1000, -1000).mean_scale(), 1000);
}

TEST(Matrix, IdentityAndExactEquality) {
    EXPECT_TRUE(Matrix().is_identity());
    // Even a 1e-300 translation is not the identity, because the comparisons are exact.
    EXPECT_FALSE(Matrix::translation(1e-300, 0).is_identity());
    EXPECT_NE(Matrix(1, 0, 0, 1, 0, 1e-17), Matrix());
}

TEST(Matrix, RotationAngle) {
    EXPECT_NEAR(Matrix::rotation(0.5).rotation_angle(), 0.5, 1e-15);
    EXPECT_NEAR(Matrix::rotation(0.5, 30, 40).rotation_angle(), 0.5, 1e-15);
    EXPECT_EQ(Matrix::translation(5, 5).rotation_angle(), 0.0);
    // A horizontal flip maps (1, 0) to (-1, 0), so atan2(0, -1) = pi.
    EXPECT_NEAR(Matrix::scaling(-1, 1).rotation_angle(), M_PI, 1e-15);
}

TEST(Matrix, TextForms) {
    Matrix m{1, 2, 3, 4, 5.5, -6};
    // to_text swaps b and c relative to to_svg's order.
    EXPECT_EQ(m.to_text(), "[1, 3, 2, 4, 5.5, -6]");
    EXPECT_EQ(m.to_svg(), "matrix(1, 2, 3, 4, 5.5, -6)");
}

} // namespace
} // namespace vantrel::geom
