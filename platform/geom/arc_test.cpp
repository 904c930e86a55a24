#include "platform/geom/arc.h"
#include "platform/geom/transform_parser.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::geom {
namespace {

constexpr double pi = std::numbers::pi;

void expect_point(Point a, Point b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Arc, CentreFormFromEndpoints) {
    // Half circle from (0, 0) to (10, 0): centre (5, 0), theta = pi, sweep 1 turns through
    // (5, -5)... y down: u from pi increasing to 2 pi passes u = 3 pi / 2, i.e. (5, -5).
    Arc a({0, 0}, {10, 0}, 5, 5, 0, false, true);
    expect_point(a.centre(), {5, 0});
    EXPECT_NEAR(std::fabs(a.theta()), pi, 1e-12);
    EXPECT_NEAR(a.delta(), pi, 1e-12);
    expect_point(a.point(0.5), {5, -5});
    Arc b({0, 0}, {10, 0}, 5, 5, 0, false, false);
    EXPECT_NEAR(b.delta(), -pi, 1e-12);
    expect_point(b.point(0.5), {5, 5});
    EXPECT_EQ(a.point(0), Point(0, 0));
    EXPECT_EQ(a.point(1), Point(10, 0));
}

TEST(Arc, FlagsPickOneOfFourArcs) {
    // Circle radius 10 through (0, 0) and (10, 10): centres (0, 10) or (10, 0).
    struct Row {
        bool large, sweep;
        Point centre;
        double delta;
    } rows[] = {{false, true, {0, 10}, pi / 2},
                {false, false, {10, 0}, -pi / 2},
                {true, true, {10, 0}, 3 * pi / 2},
                {true, false, {0, 10}, -3 * pi / 2}};
    for (const Row& r : rows) {
        Arc a({0, 0}, {10, 10}, 10, 10, 0, r.large, r.sweep);
        expect_point(a.centre(), r.centre);
        EXPECT_NEAR(a.delta(), r.delta, 1e-12);
        EXPECT_NEAR(a.length(1e-12, 5), 10 * std::fabs(r.delta), 1e-9);
    }
}

TEST(Arc, RadiusCorrection) {
    // F.6.6: radii too small are scaled until the ends are a diameter apart.
    Arc a({0, 0}, {10, 0}, 1, 1, 0, false, true);
    EXPECT_NEAR(a.rx(), 5, 1e-12);
    EXPECT_NEAR(a.ry(), 5, 1e-12);
    expect_point(a.centre(), {5, 0});
    // Proportional scaling of an ellipse: rx:ry stays 2:1.
    Arc e({0, 0}, {0, 10}, 2, 1, 0, false, true);
    EXPECT_NEAR(e.rx(), 10, 1e-12);
    EXPECT_NEAR(e.ry(), 5, 1e-12);
    // Negative radii are taken as absolute values.
    Arc n({0, 0}, {10, 0}, -5, -5, 0, false, true);
    EXPECT_EQ(n.rx(), 5);
    // Rebuilding from the corrected radii changes nothing (exact path-data round trips).
    Arc again(a.start(), a.end(), a.rx(), a.ry(), 0, false, true);
    EXPECT_EQ(again, a);
}

TEST(Arc, DegenerateArcs) {
    Arc line({0, 0}, {10, 0}, 0, 5, 0, false, true);
    EXPECT_TRUE(line.is_degenerate());
    EXPECT_EQ(line.length(1e-12, 5), 10);
    expect_point(line.point(0.5), {5, 0});
    EXPECT_EQ(line.cubic_count(), 1);
    Arc nothing({3, 3}, {3, 3}, 5, 5, 0, false, true);
    EXPECT_TRUE(nothing.is_degenerate());
    EXPECT_EQ(nothing.length(1e-12, 5), 0);
    EXPECT_EQ(nothing.cubic_count(), 0);
}

struct ArcBoxCase {
    const char* name;
    Arc arc;
    double x0, y0, x1, y1;
};

class ArcBounds : public ::testing::TestWithParam<ArcBoxCase> {};

TEST_P(ArcBounds, Exact) {
    BBox b = GetParam().arc.bbox();
    EXPECT_NEAR(b.min_x, GetParam().x0, 1e-9);
    EXPECT_NEAR(b.min_y, GetParam().y0, 1e-9);
    EXPECT_NEAR(b.max_x, GetParam().x1, 1e-9);
    EXPECT_NEAR(b.max_y, GetParam().y1, 1e-9);
}

const double r2 = std::sqrt(2.0);
const double h45 = std::sqrt(2.5); // half-width of a 2 x 1 ellipse turned 45 degrees

INSTANTIATE_TEST_SUITE_P(
    Rows, ArcBounds,
    ::testing::Values(
        ArcBoxCase{"upper_half", Arc({0, 0}, {20, 0}, 10, 10, 0, false, true), 0, -10, 20, 0},
        ArcBoxCase{"lower_half", Arc({0, 0}, {20, 0}, 10, 10, 0, false, false), 0, 0, 20, 10},
        ArcBoxCase{"quarter_inside_no_extremum", Arc({10, 0}, {0, 10}, 10, 10, 0, false, true), 0,
                   0, 10, 10},
        ArcBoxCase{"three_quarters", Arc({10, 0}, {0, -10}, 10, 10, 0, true, true), -10, -10, 10,
                   10},
        // u = 0 to pi of the ellipse rx 2, ry 1 turned 45 degrees about the origin: from
        // (sqrt 2, sqrt 2) to (-sqrt 2, -sqrt 2); the extrema are +-sqrt(2.5) on each axis.
        ArcBoxCase{"rotated_ellipse_half", Arc({r2, r2}, {-r2, -r2}, 2, 1, 45, false, true), -h45,
                   -r2, r2, h45},
        ArcBoxCase{"rotated_ellipse_other_half", Arc({-r2, -r2}, {r2, r2}, 2, 1, 45, false, true),
                   -r2, -h45, h45, r2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Arc, EllipseLength) {
    // Perimeter of the 2 x 1 ellipse, 9.688448220547..., by dense quadrature elsewhere.
    Arc half({2, 0}, {-2, 0}, 2, 1, 0, false, true);
    EXPECT_NEAR(half.length(1e-12, 5) * 2, 9.688448220547675, 1e-9);
    Arc turned = half.transformed(Matrix::rotation(0.7));
    EXPECT_NEAR(turned.length(1e-12, 5) * 2, 9.688448220547675, 1e-9);
}

struct ArcMapCase {
    const char* name;
    const char* transform;
    bool flips_sweep;
};

class ArcUnderMatrix : public ::testing::TestWithParam<ArcMapCase> {};

TEST_P(ArcUnderMatrix, StaysTheImageOfTheArc) {
    const Matrix m = parse_transform(GetParam().transform);
    const Arc arcs[] = {Arc({0, 0}, {20, 5}, 15, 10, 30, true, false),
                        Arc({0, 0}, {20, 5}, 15, 10, 30, false, true),
                        Arc({10, 0}, {0, 10}, 10, 10, 0, false, true),
                        Arc({-3, 7}, {40, 2}, 30, 8, -70, true, true)};
    for (const Arc& a : arcs) {
        const Arc t = a.transformed(m);
        EXPECT_EQ(t.sweep(), GetParam().flips_sweep ? !a.sweep() : a.sweep());
        EXPECT_EQ(t.large_arc(), a.large_arc());
        for (int i = 0; i <= 16; ++i) {
            const double u = i / 16.0;
            expect_point(t.point(u), m.apply(a.point(u)), 1e-9);
        }
        // The endpoint form alone describes the same arc.
        const Arc again(t.start(), t.end(), t.rx(), t.ry(), t.rotation_degrees(), t.large_arc(),
                        t.sweep());
        for (int i = 0; i <= 8; ++i)
            expect_point(again.point(i / 8.0), t.point(i / 8.0), 1e-7);
        // Exact bounds of the image agree with dense sampling.
        BBox dense;
        for (int i = 0; i <= 20000; ++i)
            dense.include(m.apply(a.point(i / 20000.0)));
        const BBox b = t.bbox();
        EXPECT_NEAR(b.min_x, dense.min_x, 1e-4);
        EXPECT_NEAR(b.min_y, dense.min_y, 1e-4);
        EXPECT_NEAR(b.max_x, dense.max_x, 1e-4);
        EXPECT_NEAR(b.max_y, dense.max_y, 1e-4);
        EXPECT_LE(b.min_x, dense.min_x + 1e-12);
        EXPECT_GE(b.max_x, dense.max_x - 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ArcUnderMatrix,
    ::testing::Values(
        ArcMapCase{"identity", "", false}, ArcMapCase{"rotate", "rotate(37)", false},
        ArcMapCase{"uniform_scale", "scale(3)", false},
        ArcMapCase{"non_uniform_scale", "scale(3, 0.5)", false},
        ArcMapCase{"skew_x", "skewX(30)", false},
        ArcMapCase{"skew_y_and_rotate", "rotate(-20) skewY(40) translate(5,5)", false},
        ArcMapCase{"mirror_x", "scale(-1, 1)", true}, ArcMapCase{"mirror_y", "scale(1, -1)", true},
        ArcMapCase{"dxf_scale_s_minus_s", "translate(0, 8000) scale(1000, -1000)", true},
        ArcMapCase{"mirror_and_skew", "skewX(25) scale(-2, 1.5)", true},
        ArcMapCase{"general", "matrix(1.3 -0.4 0.7 2.1 -5 9)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Arc, ReversedSwapsEndsAndFlipsSweep) {
    Arc a({0, 0}, {20, 5}, 15, 10, 30, true, false);
    Arc r = a.reversed();
    EXPECT_EQ(r.start(), a.end());
    EXPECT_EQ(r.end(), a.start());
    EXPECT_EQ(r.sweep(), !a.sweep());
    EXPECT_EQ(r.large_arc(), a.large_arc());
    for (int i = 0; i <= 10; ++i)
        expect_point(r.point(i / 10.0), a.point(1 - i / 10.0));
}

TEST(Arc, ToCubicsStaysOnTheEllipse) {
    Arc a({0, 0}, {20, 5}, 15, 10, 30, true, false);
    int pieces = 0;
    Point last = a.start();
    a.for_each_cubic([&](const CubicBezier& c) {
        ++pieces;
        EXPECT_EQ(c.start, last);
        last = c.end;
        // Every cubic point lies within 3e-4 of the radius of the ellipse (Maisonobe's bound
        // for quarter slices is 2.7e-4 of the radius).
        for (int i = 0; i <= 20; ++i) {
            Point p = c.point(i / 20.0) - a.centre();
            const double co = std::cos(a.rotation()), si = std::sin(a.rotation());
            const double x = co * p.x + si * p.y, y = -si * p.x + co * p.y;
            const double level = std::hypot(x / a.rx(), y / a.ry());
            EXPECT_NEAR(level, 1.0, 3e-4);
        }
    });
    EXPECT_EQ(last, a.end());
    EXPECT_EQ(pieces, a.cubic_count());
    EXPECT_EQ(pieces, static_cast<int>(std::ceil(std::fabs(a.delta()) / (pi / 2))));
    // 30-degree slices, as the curve plotter cuts them.
    EXPECT_EQ(Arc({10, 0}, {-10, 0}, 10, 10, 0, false, true).cubic_count(pi / 6), 6);
}

TEST(Arc, FromCentre) {
    Arc a = Arc::from_centre({5, 5}, 10, 5, pi / 2, 0, pi);
    expect_point(a.start(), {5, 15});
    expect_point(a.end(), {5, -5});
    EXPECT_TRUE(a.sweep());
    EXPECT_FALSE(a.large_arc());
    expect_point(a.point(0.5), {0, 5});
}

// Copies share one form: what is made from a copy (reversed, mapped, another from the centre)
// must leave the arc it came from, and every other copy, as they were.
TEST(Arc, CopiesKeepTheirOwnForm) {
    const Arc original({0, 0}, {10, 0}, 5, 5, 0, false, true);
    Arc copy = original;
    const Arc backwards = copy.reversed();
    const Arc moved = copy.transformed(Matrix{2, 0, 0, 3, 7, 9});
    const Arc other = Arc::from_centre({100, 100}, 4, 2, 0.5, 0, pi);
    EXPECT_EQ(copy, original);
    expect_point(original.start(), {0, 0});
    expect_point(original.end(), {10, 0});
    expect_point(original.centre(), {5, 0});
    EXPECT_TRUE(original.sweep());
    EXPECT_DOUBLE_EQ(original.rx(), 5);
    expect_point(backwards.start(), {10, 0});
    EXPECT_FALSE(backwards.sweep());
    expect_point(moved.start(), {7, 9});
    EXPECT_DOUBLE_EQ(std::min(moved.rx(), moved.ry()), 10);
    EXPECT_DOUBLE_EQ(std::max(moved.rx(), moved.ry()), 15);
    expect_point(other.centre(), {100, 100});
    // A default arc is still the blank one after another was made from nothing.
    const Arc blank;
    EXPECT_TRUE(blank.is_degenerate());
    expect_point(blank.centre(), {0, 0});
    EXPECT_DOUBLE_EQ(blank.rx(), 0);
}

} // namespace
} // namespace vantrel::geom
