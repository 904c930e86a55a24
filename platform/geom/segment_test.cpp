/*
 * Checks the Segment helpers against reference numbers. One table drives the box and length check
 * for each segment kind, including degenerate curves. Separate tests cover point evaluation and
 * the Move special cases, coarse length tolerances, reversal and matrix mapping.
 */
#include "platform/geom/segment.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::geom {
namespace {

// Compares each box edge on its own, within eps.
void expect_box(const BBox& b, double x0, double y0, double x1, double y1, double eps = 1e-12) {
    EXPECT_NEAR(b.min_x, x0, eps);
    EXPECT_NEAR(b.min_y, y0, eps);
    EXPECT_NEAR(b.max_x, x1, eps);
    EXPECT_NEAR(b.max_y, y1, eps);
}

// One table row: a named segment with its expected length and box.
struct CurveCase {
    const char* name;
    Segment segment;
    double length;         // reference: dense polyline (4e5 chords) or closed form
    double x0, y0, x1, y1; // reference box: the derivative's roots by hand, or dense
};

class CurveNumbers : public ::testing::TestWithParam<CurveCase> {};

// Boxes are held to 1e-9 and default-tolerance lengths to 1e-6.
TEST_P(CurveNumbers, BoundsAndLength) {
    const CurveCase& c = GetParam();
    expect_box(bbox(c.segment), c.x0, c.y0, c.x1, c.y1, 1e-9);
    EXPECT_NEAR(length(c.segment), c.length, 1e-6);
}

// Used by the row whose x turns twice, where the extremes involve sqrt 2.
const double r2 = std::sqrt(2.0);

// move_draws_nothing expects the box at (3,4) alone, without the start. cubic_straight has a
// constant x derivative and a zero y derivative, so no roots are added. cubic_point has every
// coefficient zero, so unit_roots finds nothing and the length is 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, CurveNumbers,
    ::testing::Values(
        CurveCase{"line", Line{{0, 0}, {3, 4}}, 5, 0, 0, 3, 4},
        CurveCase{"close", Close{{3, 4}, {0, 0}}, 5, 0, 0, 3, 4},
        CurveCase{"move_draws_nothing", Move{Point{0, 0}, {3, 4}}, 0, 3, 4, 3, 4},
        // y(t) = 40 t (1 - t): top at t = 1/2, y = 10; closed-form length.
        CurveCase{"quad_arch", QuadraticBezier{{0, 0}, {10, 20}, {20, 0}}, 29.57885715089195, 0, 0,
                  20, 10},
        // y(t) = 30 t (1 - t): 7.5 at t = 1/2.
        CurveCase{"cubic_arch", CubicBezier{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 20.0, 0, 0, 10,
                  7.5},
        // x'(t) = 3(-10 + 80 t - 80 t^2): t = (2 -+ sqrt 2) / 4, x = -5(sqrt 2 - 1) and
        // 10 + 5(sqrt 2 - 1).
        CurveCase{"cubic_x_turns_twice", CubicBezier{{0, 0}, {-10, 10}, {20, 10}, {10, 0}},
                  26.32879595484164, -5 * (r2 - 1), 0, 10 + 5 * (r2 - 1), 7.5},
        CurveCase{"cubic_general", CubicBezier{{100, 200}, {300, -50}, {-20, 40}, {250, 260}},
                  437.5943142007047, 100, 49.363304349880366, 250, 260},
        CurveCase{"cubic_straight", CubicBezier{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3, 0, 0, 3, 0},
        CurveCase{"cubic_point", CubicBezier{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0, 1, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// point(1) hits the t == 1 branch and returns end exactly, so EXPECT_EQ can be used. A default
// Move{} also counts as not drawn.
TEST(Segment, PointsAndEnds) {
    CubicBezier c{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(c.point(0), Point(0, 0));
    EXPECT_EQ(c.point(1), Point(10, 0));
    EXPECT_EQ(c.point(0.5), Point(5, 7.5));
    Segment s = c;
    EXPECT_EQ(start_point(s), Point(0, 0));
    EXPECT_EQ(end_point(s), Point(10, 0));
    EXPECT_FALSE(start_point(Segment(Move{std::nullopt, {1, 1}})));
    EXPECT_EQ(point_at(Segment(Move{std::nullopt, {1, 1}}), 0.3), Point(1, 1));
    EXPECT_TRUE(is_drawn(s));
    EXPECT_FALSE(is_drawn(Segment(Move{})));
}

// With error 10000 the subdivision would stop at once, so the min_depth halvings alone must keep
// the length within 1e-3.
TEST(Segment, LengthHonoursMinimumDepthAndCoarseError) {
    CubicBezier c{{100, 200}, {300, -50}, {-20, 40}, {250, 260}};
    // The planner's coarse tolerance still gives a usable length through min_depth.
    EXPECT_NEAR(c.length(10000.0, 5), 437.5943142007047, 1e-3);
    EXPECT_NEAR(c.length(0.01, 2), 437.5943142007047, 0.05);
}

// Each segment is checked so that point_at(s, t) equals point_at(reversed, 1 - t), and so that
// reversing twice restores it.
TEST(Segment, ReversedRunsBackwards) {
    const Segment segs[] = {Line{{0, 0}, {3, 4}}, QuadraticBezier{{0, 0}, {10, 20}, {20, 0}},
                            CubicBezier{{100, 200}, {300, -50}, {-20, 40}, {250, 260}},
                            Arc({0, 0}, {20, 5}, 15, 10, 30, true, false)};
    for (const Segment& s : segs) {
        Segment r = reversed(s);
        for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
            Point a = point_at(s, t), b = point_at(r, 1 - t);
            EXPECT_NEAR(a.x, b.x, 1e-9);
            EXPECT_NEAR(a.y, b.y, 1e-9);
        }
        EXPECT_EQ(reversed(r), s);
    }
    // A Move with a start swaps its start and end.
    EXPECT_EQ(reversed(Segment(Move{Point{1, 2}, {3, 4}})), Segment(Move{Point{3, 4}, {1, 2}}));
}

// A general affine matrix applied to the curve's points must match the curve built from mapped
// points at every sampled u.
TEST(Segment, TransformedMapsEveryPoint) {
    Matrix m{2, 0.5, -1, 3, 10, 20};
    CubicBezier c{{100, 200}, {300, -50}, {-20, 40}, {250, 260}};
    Segment t = transformed(c, m);
    for (double u : {0.0, 0.3, 0.7, 1.0}) {
        Point a = m.apply(c.point(u)), b = point_at(t, u);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
}

} // namespace
} // namespace vantrel::geom
