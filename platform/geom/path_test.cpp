/*
 * Exercises Path's queries and edits. Most paths are built with parse_path and results are
 * compared as written path data, so these tests also rest on the reader and writer. Many checks
 * follow how Move starts stay consistent as subpaths are split, dropped, concatenated or reversed.
 * Others check lengths, sampled points and bounds within stated tolerances.
 */
#include "platform/geom/path.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"
#include "platform/geom/transform_parser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::geom {
namespace {

// Asserts that the optional holds a value before comparing, so a missing point fails instead of
// being dereferenced.
void expect_point(std::optional<Point> a, Point b, double eps = 1e-9) {
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->x, b.x, eps);
    EXPECT_NEAR(a->y, b.y, eps);
}

TEST(Path, EmptyPathIsHandledEverywhere) {
    Path p;
    EXPECT_FALSE(p.first_point());
    EXPECT_FALSE(p.last_point());
    EXPECT_TRUE(p.bbox().empty());
    EXPECT_TRUE(p.bbox(Matrix::rotation(1)).empty());
    EXPECT_EQ(p.length(), 0.0);
    EXPECT_FALSE(p.point_at_fraction(0.5));
    EXPECT_TRUE(p.subpaths().empty());
    EXPECT_TRUE(p.reversed().empty());
    EXPECT_TRUE(p.transformed(Matrix::scaling(2, -2)).empty());
    EXPECT_EQ(p, Path());
    EXPECT_EQ(write_path_data(p), "");
}

TEST(Path, FirstAndLastPoints) {
    // After Z, the last point is the subpath start (5,6), not the cubic's end (11,12).
    Path p = parse_path("M1 2L3 4M5 6C7 8 9 10 11 12Z");
    EXPECT_EQ(p.first_point(), Point(1, 2));
    EXPECT_EQ(p.last_point(), Point(5, 6));
    EXPECT_EQ(p.current_subpath_start(), Point(5, 6));
}

TEST(Path, BuilderMatchesParser) {
    Path b;
    b.move_to({0, 0})
        .line_to({10, 0})
        .quad_to({15, 5}, {10, 10})
        .cubic_to({5, 15}, {0, 15}, {0, 10});
    b.arc_to(5, 5, 0, false, true, {0, 0}).close().move_to({20, 20});
    EXPECT_EQ(b, parse_path("M0 0L10 0Q15 5 10 10C5 15 0 15 0 10A5 5 0 0 1 0 0ZM20 20"));
}

TEST(Path, BoundsExactAndTransformed) {
    Path circle = circle_path(0, 0, 10);
    BBox b = circle.bbox();
    EXPECT_NEAR(b.min_x, -10, 1e-12);
    EXPECT_NEAR(b.max_y, 10, 1e-12);
    // The tight box of the rotated circle is the same circle's box; the corner rule is wider.
    const Matrix r = Matrix::rotation(std::numbers::pi / 4);
    BBox tight = circle.bbox(r);
    EXPECT_NEAR(tight.min_x, -10, 1e-9);
    EXPECT_NEAR(tight.max_x, 10, 1e-9);
    BBox corners = b.corners_transformed(r);
    // Rotating the axis box's corners by 45 degrees gives a half-width of 10·√2 ≈ 14.14.
    EXPECT_NEAR(corners.max_x, 10 * std::sqrt(2.0), 1e-9);
    // Moves count as points of the box.
    EXPECT_EQ(parse_path("M0 0L1 1M5 -5").bbox(), BBox(0, -5, 5, 1));
    // Cubic extrema, not control points.
    EXPECT_EQ(parse_path("M0 0C0 10 10 10 10 0").bbox(), BBox(0, 0, 10, 7.5));
}

TEST(Path, LengthCountsMovesAsZero) {
    Path p = parse_path("M0 0L10 0M100 100L100 110");
    // Each drawn line is 10 long; the jump from (10,0) to (100,100) adds nothing.
    EXPECT_EQ(p.length(), 20.0);
    // The element store's rule: error 0.01 and at least depth 2.
    EXPECT_NEAR(circle_path(0, 0, 1000).length(0.01, 2), 2 * std::numbers::pi * 1000, 1e-9);
}

TEST(Path, PointAtFractionOfDrawnLength) {
    Path p = parse_path("M0 0L10 0M100 100L100 110");
    expect_point(p.point_at_fraction(0), {0, 0});
    // Of the drawn length 20, a quarter is 5 along the first line; 0.75 is 15, which is 5 along
    // the second line from (100,100).
    expect_point(p.point_at_fraction(0.25), {5, 0});
    expect_point(p.point_at_fraction(0.5), {10, 0});
    expect_point(p.point_at_fraction(0.75), {100, 105});
    expect_point(p.point_at_fraction(1), {100, 110});
    // Fractions outside 0 to 1 give the end points.
    expect_point(p.point_at_fraction(7), {100, 110});
    expect_point(p.point_at_fraction(-1), {0, 0});
    // Within a segment its own parameter is used: B(0.5) of this cubic is (1.25, 0), not the
    // halfway point by length.
    expect_point(parse_path("M0 0C0 0 0 0 10 0").point_at_fraction(0.5), {1.25, 0});
    // A path that draws nothing gives its first point.
    expect_point(parse_path("M3 4").point_at_fraction(0.5), {3, 4});
}

TEST(Path, HundredAndOneSamplesOfASquare) {
    Path square = parse_path("M0 0H100V100H0Z");
    std::vector<double> f;
    for (int i = 0; i <= 100; ++i)
        f.push_back(i / 100.0);
    std::vector<Point> pts = square.points_at_fractions(f, 10000.0, 5);
    ASSERT_EQ(pts.size(), 101u);
    EXPECT_EQ(pts.front(), Point(0, 0));
    // The Z's travel counts as drawn length, so fraction 1 ends back at (0,0).
    EXPECT_EQ(pts.back(), Point(0, 0));
    // The perimeter is 400: 0.25 is the first corner, 0.3 is 20 down the right side, and 0.6 is 40
    // back along the bottom from (100,100), giving (60,100).
    expect_point(pts[25], {100, 0});
    expect_point(pts[30], {100, 20});
    expect_point(pts[60], {60, 100});
}

TEST(Path, SplitIntoSubpaths) {
    Path p = parse_path("M0 0L1 1M5 5L6 6ZM9 9");
    std::vector<Path> parts = p.subpaths();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(write_path_data(parts[0]), "M 0,0 L 1,1");
    EXPECT_EQ(write_path_data(parts[1]), "M 5,5 L 6,6 Z");
    EXPECT_EQ(write_path_data(parts[2]), "M 9,9");
    // Each part starts with a Move without a start, like a freshly parsed path.
    for (const Path& s : parts)
        EXPECT_FALSE(std::get<Move>(s[0]).start);
    using R = Path::Range;
    // Ranges are half-open segment indices, and the Z belongs to the second subpath, [2,5).
    EXPECT_EQ(p.subpath_ranges(), (std::vector<R>{{0, 2}, {2, 5}, {5, 6}}));
    EXPECT_TRUE(Path().subpath_ranges().empty());
    // Segments before any move form their own subpath.
    Path loose;
    // The Line comes before any move and forms its own subpath.
    loose.push_back(Line{{0, 0}, {1, 0}}).move_to({3, 3});
    EXPECT_EQ(loose.subpaths().size(), 2u);
}

TEST(Path, DropsSubpathsThatAreAMoveAlone) {
    struct Case {
        const char* data;
        const char* kept; // written path data after the drop
        bool dropped;
    };
    for (const Case& c : {
             // m1 0 is relative to (0.5,0.5), so the kept subpath starts at (1.5,0.5) even though
             // the lone move is dropped.
             Case{"M0.5 0.5 m1 0 h2 v2 h-2 z", "M 1.5,0.5 L 3.5,0.5 L 3.5,2.5 L 1.5,2.5 Z", true},
             Case{"M0 0 h10 v10 z m0 0", "M 0,0 L 10,0 L 10,10 Z", true},
             Case{"M1 1 M2 2 L3 3", "M 2,2 L 3,3", true},
             Case{"M5 5", "", true},
             Case{"M0 0 L1 1 M7 7 M4 4 L5 5", "M 0,0 L 1,1 M 4,4 L 5,5", true},
             Case{"M0 0 L1 1 M4 4 L5 5", "M 0,0 L 1,1 M 4,4 L 5,5", false},
         }) {
        SCOPED_TRACE(c.data);
        Path p = parse_path(c.data);
        // drop_lone_moves reports whether anything was removed.
        EXPECT_EQ(p.drop_lone_moves(), c.dropped);
        EXPECT_EQ(write_path_data(p), c.kept);
        if (!p.empty()) {
            EXPECT_FALSE(std::get<Move>(p[0]).start);
        }
    }
    // A Move after a dropped one travels from where the drawing ended.
    Path p = parse_path("M0 0 L1 1 M7 7 M4 4 L5 5");
    p.drop_lone_moves();
    // Once M7 7 is dropped, the move at index 2 gets start (1,1), the end of the line before it.
    EXPECT_EQ(std::get<Move>(p[2]).start, Point(1, 1));
}

TEST(Path, ConcatenateGivesMovesAStart) {
    Path a = parse_path("M0 0L1 0");
    Path b = parse_path("M5 5L6 6");
    a += b;
    ASSERT_EQ(a.size(), 4u);
    // b's first move, which had no start, gets a's end (1,0) once appended.
    EXPECT_EQ(std::get<Move>(a[2]).start, Point(1, 0));
    EXPECT_EQ(write_path_data(a), "M 0,0 L 1,0 M 5,5 L 6,6");
    Path self = parse_path("M0 0L1 0");
    // Appending a path to itself gives two copies, 2 + 2 segments.
    self.append(self);
    EXPECT_EQ(self.size(), 4u);
    Path empty;
    // Appending to an empty path leaves the first move without a start, so the result equals b.
    empty.append(b);
    EXPECT_EQ(empty, b);
}

struct ReverseCase {
    const char* name;
    const char* text;
    const char* reversed;
};

class PathReverse : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(PathReverse, Reverses) {
    Path p = parse_path(GetParam().text);
    Path r = p.reversed();
    // Rows: a closing travel of nonzero length becomes an explicit L, and subpaths come back in
    // reverse order.
    EXPECT_EQ(write_path_data(r), GetParam().reversed);
    // Drawn length is kept.
    EXPECT_NEAR(r.length(), p.length(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PathReverse,
    ::testing::Values(
        ReverseCase{"open_polyline", "M0 0L10 0L10 10", "M 10,10 L 10,0 L 0,0"},
        ReverseCase{"curves", "M0 0L10 0Q20 0 20 10C20 20 10 30 0 30",
                    "M 0,30 C 10,30 20,20 20,10 Q 20,0 10,0 L 0,0"},
        ReverseCase{"arc_flips_sweep", "M0 0A5 5 0 0 1 10 0", "M 10,0 A 5,5 0 0,0 0,0"},
        ReverseCase{"closed_square_close_becomes_line", "M0 0L10 0L10 10Z",
                    "M 0,0 L 10,10 L 10,0 L 0,0 Z"},
        ReverseCase{"closed_with_zero_close", "M0 0L10 0L0 0Z", "M 0,0 L 10,0 L 0,0 Z"},
        ReverseCase{"two_subpaths_swap_order", "M0 0L1 0M5 5L6 5", "M 6,5 L 5,5 M 1,0 L 0,0"},
        ReverseCase{"lone_move", "M3 3", "M 3,3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Path, ReverseTwiceGivesTheOpenPathBack) {
    Path p = parse_path("M0 0L1 0M5 5Q6 6 7 5A3 2 10 1 0 20 20");
    Path rr = p.reversed().reversed();
    ASSERT_EQ(rr.size(), p.size());
    EXPECT_EQ(write_path_data(rr), write_path_data(p));
    // The move at index 2 keeps its start (1,0) through two reversals.
    EXPECT_EQ(std::get<Move>(rr[2]).start, Point(1, 0));
}

TEST(Path, ExplicitCloses) {
    Path p = parse_path("M0 0L10 0L10 10Z");
    p.make_closes_explicit();
    EXPECT_EQ(write_path_data(p), "M 0,0 L 10,0 L 10,10 L 0,0 Z");
    // The inserted Line carries the closing travel, so the Close has equal start and end (0,0).
    EXPECT_EQ(std::get<Close>(p[4]), (Close{{0, 0}, {0, 0}}));
}

TEST(Path, ReifyUnderMirrorKeepsArcsExact) {
    // DXF's scale(s, -s): sweep flags flip, points map exactly.
    const Matrix m = parse_transform("translate(0, 8000) scale(1000, -1000)");
    Path p = parse_path("M0 0A5 5 0 0 1 10 0L10 5");
    Path q = p.transformed(m);
    const Arc& a = std::get<Arc>(q[1]);
    // A transform that flips y reverses turning direction, so sweep 1 becomes 0.
    EXPECT_FALSE(a.sweep());
    // (0,0) is scaled to itself, then translated to (0,8000).
    EXPECT_EQ(q.first_point(), Point(0, 8000));
    for (double f : {0.1, 0.3, 0.5, 0.8}) {
        Point want = m.apply(*p.point_at_fraction(f));
        expect_point(q.point_at_fraction(f), want, 1e-6);
    }
    // Written and read back, it is still the same arc.
    Path back = parse_path(write_path_data(q));
    expect_point(back.point_at_fraction(0.3), *q.point_at_fraction(0.3), 1e-6);
    // Transforming in place, and identity leaves the path exactly as it was.
    Path r = p;
    r.transform(m);
    EXPECT_EQ(r, q);
    // The identity must give an equal path exactly, not merely within a tolerance.
    EXPECT_EQ(p.transformed(Matrix()), p);
}

TEST(Path, ArcsToCubics) {
    Path p = parse_path("M0 0A10 10 0 1 1 20 0L30 0A0 5 0 0 1 40 0");
    const double len = p.length();
    p.convert_arcs_to_cubics();
    ASSERT_EQ(p.size(), 5u); // M, two cubics for the half circle, L, and the flat arc as L
    EXPECT_TRUE(std::holds_alternative<CubicBezier>(p[1]));
    EXPECT_TRUE(std::holds_alternative<Line>(p[4]));
    // Approximating arcs with cubics changes length slightly, hence the 1e-2 tolerance.
    EXPECT_NEAR(p.length(), len, 1e-2);
    EXPECT_EQ(p.last_point(), Point(40, 0));
}

TEST(Path, SegmentWiseEquality) {
    EXPECT_EQ(parse_path("M0 0L1 1"), parse_path("m0,0 l1,1"));
    // Equality is exact: 1.0000000000000002, the next double after 1, makes the paths differ.
    EXPECT_NE(parse_path("M0 0L1 1"), parse_path("M0 0L1 1.0000000000000002"));
    EXPECT_NE(parse_path("M0 0L1 1"), parse_path("M0 0Q1 1 1 1"));
    // A trailing Z is a segment of its own, so it makes the paths differ.
    EXPECT_NE(parse_path("M0 0L1 1"), parse_path("M0 0L1 1Z"));
}

} // namespace
} // namespace vantrel::geom
