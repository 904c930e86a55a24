#include "planning/curve_plotter.h"
#include "planning/point_filters.h"
#include "planning/testdata/long_paths.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Point;
using Points = std::vector<PlotPoint>;

Points drain(Generator<PlotPoint> g) {
    Points out;
    for (const PlotPoint& p : g)
        out.push_back(p);
    return out;
}
using testdata::mixed_path;
using testdata::zigzag_path;

// The device's default compensations, in mm: 14.960638 and 38.188997 scene units.
constexpr double corner_mm = 0.38;
constexpr double close_mm = 0.97;
constexpr double corner_units = corner_mm * 0.0393701 * 1000;
constexpr double close_units = close_mm * 0.0393701 * 1000;

Points plot(const std::string& d, double angle = corner_mm, double close = close_mm) {
    Points out;
    for (const PlotPoint& p : CurvePlotter::plot_path(geom::parse_path(d), angle, close))
        out.push_back(p);
    return out;
}

// One point a line, "x y flag" with shortest round-trip numbers: the golden files' form.
std::string dump(const Points& points) {
    std::string text;
    for (const PlotPoint& p : points)
        text += fmt::format("{} {} {}\n", p.x, p.y, p.flag);
    return text;
}

MATCHER_P(NearPoint, expected,
          fmt::format("is within 1e-6 of {}", testing::PrintToString(expected))) {
    return std::abs(arg.x - expected.x) < 1e-6 && std::abs(arg.y - expected.y) < 1e-6 &&
           arg.flag == expected.flag;
}

testing::Matcher<const Points&> near_points(const Points& expected) {
    std::vector<testing::Matcher<const PlotPoint&>> each;
    for (const PlotPoint& p : expected)
        each.push_back(NearPoint(p));
    return testing::ElementsAreArray(each);
}

struct StreamCase {
    std::string name;
    std::string path;
    Points expected;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

class PlotPathGolden : public testing::TestWithParam<StreamCase> {};

TEST_P(PlotPathGolden, GivesExactlyTheseEvents) {
    EXPECT_THAT(plot(GetParam().path), near_points(GetParam().expected)) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotPathGolden,
    testing::Values(
        // Each corner: the overcut point past it, then the next side starts 14.96 in; the
        // corner (0,1000) itself lies on the batch's chord and is thinned away; the closing
        // side starts in (not cut) and runs 38.19 past the start.
        StreamCase{"closed_square",
                   "M0,0 L1000,0 L1000,1000 L0,1000 Z",
                   {{0, 0, 1},
                    {1000, 0, 1},
                    {1014, 0, 1},
                    {1000, 14, 1},
                    {1000, 1000, 1},
                    {1000, 1014, 1},
                    {985, 1000, 1},
                    {-14, 1000, 1},
                    {0, 1000 - corner_units, 1},
                    {0, 0, 1},
                    {0, -close_units, 2}}},
        StreamCase{"open_polyline_has_no_closing_point",
                   "M0,0 L1000,0 L1000,1000 L0,1000",
                   {{0, 0, 1},
                    {1000, 0, 1},
                    {1014, 0, 1},
                    {1000, 14, 1},
                    {1000, 1000, 1},
                    {1000, 1014, 1},
                    {985, 1000, 1},
                    {0, 1000, 1}}},
        StreamCase{"corner_of_short_lines_is_not_compensated",
                   "M0,0 L30,0 L30,30",
                   {{0, 0, 1}, {30, 0, 1}, {30, 0, 1}, {30, 30, 1}}},
        // The last side ends on the start, so the zero-length Close runs on along it.
        StreamCase{"zero_length_close_overcuts_along_the_last_line",
                   "M0,0 L1000,0 L1000,1000 L0,1000 L0,0 Z",
                   {{0, 0, 1},
                    {1000, 0, 1},
                    {1014, 0, 1},
                    {1000, 14, 1},
                    {1000, 1000, 1},
                    {1000, 1014, 1},
                    {985, 1000, 1},
                    {0, 1000, 1},
                    {-14, 1000, 1},
                    {0, 985, 1},
                    {0, 0, 1},
                    {0, 0, 1},
                    {0, -close_units, 2}}},
        StreamCase{
            "move_between_subpaths_travels",
            "M0,0 L100,0 M200,200 L300,200",
            {{0, 0, 1}, {100, 0, 1}, {100, 0, 0}, {200, 200, 0}, {200, 200, 1}, {300, 200, 1}}},
        StreamCase{
            "fractions_cut_toward_zero", "M-10.7,3.9 L50.5,-20.2", {{-10, 3, 1}, {50, -20, 1}}},
        StreamCase{"empty_path", "", {}}),
    [](const auto& info) { return info.param.name; });

struct CornerCase {
    std::string name;
    double incoming_degrees; // direction from the corner back along the first side
    double outgoing_degrees; // direction from the corner along the next side
    int angle;
    friend void PrintTo(const CornerCase& c, std::ostream* out) { *out << c.name; }
};

class CrossAngle : public testing::TestWithParam<CornerCase> {};

// A side of the corner at the origin, pointing away from it at a whole number of degrees.
HalvornLine away_from_origin(double degrees, double length = 100) {
    degrees = std::remainder(degrees, 360.0);
    if (degrees == -180)
        degrees = 180;
    Point far;
    if (std::fmod(degrees, 90.0) == 0) {
        // Axis directions exactly, so atan2 gives the whole value.
        const int quarter = static_cast<int>(degrees / 90);
        far = Point{quarter == 0 ? 1.0 : (quarter == 2 ? -1.0 : 0.0),
                    quarter == 1 ? 1.0 : (quarter == -1 ? -1.0 : 0.0)} *
              length;
    } else {
        // Half a degree away from zero, so that cutting the measured angle toward zero gives
        // the whole value whatever the last bit of atan2.
        const double r = (degrees + (degrees < 0 ? -0.5 : 0.5)) * std::numbers::pi / 180;
        far = {length * std::cos(r), length * std::sin(r)};
    }
    return {far, {0, 0}};
}

TEST_P(CrossAngle, MeasuresTheCornerWhicheverWayItIsTurned) {
    const CornerCase& c = GetParam();
    EXPECT_EQ(CurvePlotter::get_cross_angle(away_from_origin(c.incoming_degrees),
                                            away_from_origin(c.outgoing_degrees)),
              c.angle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossAngle,
    testing::Values(CornerCase{"straight_on", 180, 0, 180}, CornerCase{"right_angle", 180, -90, 90},
                    CornerCase{"right_angle_other_way", 180, 90, 90},
                    CornerCase{"ten_and_hundred", 10, 100, 90},
                    // 20 degrees apart across the +-180 seam: a near-hairpin, not 160.
                    CornerCase{"hairpin_across_the_seam", 170, -170, 20},
                    CornerCase{"same_hairpin_turned", 10, 30, 20},
                    CornerCase{"zero_and_two_hundred_is_blunt", 0, 200, 160},
                    CornerCase{"full_reversal", 45, 45, 0}),
    [](const auto& info) { return info.param.name; });

TEST(CrossAngle, ShortSidesAreNoCorner) {
    const HalvornLine long_side = away_from_origin(180);
    EXPECT_EQ(CurvePlotter::get_cross_angle(away_from_origin(90, 39.9), long_side), 360);
    EXPECT_EQ(CurvePlotter::get_cross_angle(long_side, away_from_origin(90, 39.9)), 360);
    EXPECT_EQ(CurvePlotter::get_cross_angle(long_side, away_from_origin(90, 40)), 90);
}

// Sides whose coordinate differences overflow to infinity once overflowed an integer.
TEST(CrossAngle, SidesNearTheLargestDoublesAreNoCorner) {
    const HalvornLine huge{{1e308, -1e308}, {-1e308, 1e308}};
    const HalvornLine nan_side{{std::nan(""), 0}, {0, 0}};
    EXPECT_EQ(CurvePlotter::get_cross_angle(huge, huge), 0);
    EXPECT_EQ(CurvePlotter::get_cross_angle(huge, away_from_origin(90)), 135);
    EXPECT_EQ(CurvePlotter::get_cross_angle(nan_side, away_from_origin(90)), 360);
}

// The quick corner test answers as the measured angle does: random corners crowded about 90
// degrees and sides about the shortest compensated length, plus the overflowing and NaN sides.
TEST(CrossAngle, QuickSharpTestAgreesWithTheMeasuredAngle) {
    std::mt19937 random(77);
    std::uniform_real_distribution<double> degrees(-180, 180), near_right(-6, 6), length(30, 60),
        wobble(-1e-6, 1e-6);
    std::vector<std::pair<HalvornLine, HalvornLine>> corners;
    auto side = [](double d, double l, Point at) {
        const double r = d * std::numbers::pi / 180;
        return HalvornLine{at + Point{l * std::cos(r), l * std::sin(r)}, at};
    };
    for (int i = 0; i < 20000; ++i) {
        const Point at{std::trunc(degrees(random) * 50), std::trunc(degrees(random) * 50)};
        const double d = degrees(random);
        const double turn = (i % 2 ? 90 : (i % 4 ? 0 : 180)) + near_right(random);
        const double l1 = i % 3 ? length(random) : 40 + wobble(random);
        corners.emplace_back(side(d, l1, at), side(d + turn, length(random), at));
    }
    const HalvornLine huge{{1e308, -1e308}, {-1e308, 1e308}};
    const HalvornLine nan_side{{std::nan(""), 0}, {0, 0}};
    corners.emplace_back(huge, huge);
    corners.emplace_back(huge, away_from_origin(90));
    corners.emplace_back(nan_side, away_from_origin(90));
    corners.emplace_back(away_from_origin(90, 40), away_from_origin(180));
    corners.emplace_back(away_from_origin(90, 39.9), away_from_origin(180));
    for (const auto& [l1, l2] : corners)
        ASSERT_EQ(CurvePlotter::is_sharp_corner(l1, l2),
                  CurvePlotter::is_sharp(CurvePlotter::get_cross_angle(l1, l2)))
            << l1.p1.x << "," << l1.p1.y << " " << l1.p2.x << "," << l1.p2.y << " " << l2.p1.x
            << "," << l2.p1.y;
}

// Pieces of any size make a bounded number of points (these ran for ever).
TEST(PlotPath, OversizedCurvesMakeBoundedPoints) {
    for (const char* d : {"M1000,1000q2147483648 0 3000 5e-324", "M0,0C1e12,0 1e12,1e12 0,1e12",
                          "M0,0A1e9,1e9 0 1 1 1,0"}) {
        std::size_t count = 0;
        for (const PlotPoint& p :
             CurvePlotter::plot_path(geom::parse_path(d), corner_mm, close_mm)) {
            (void)p;
            ASSERT_LT(++count, 20 * static_cast<std::size_t>(CurvePlotter::max_samples_per_piece))
                << d;
        }
    }
}

// A corner is compensated exactly when it is sharp (90 degrees or less), turning left or
// right: the overcut point (1014, 0) past the corner is in the stream, and then only.
TEST(PlotPath, CompensatesOnlySharpCornersWhicheverWayTheyTurn) {
    for (int turn = 5; turn <= 165; turn += 10) {
        for (int side : {1, -1}) {
            const double r = side * turn * std::numbers::pi / 180;
            const Points points = plot(
                fmt::format("M0,0 L1000,0 L{},{}", 1000 + 1000 * std::cos(r), 1000 * std::sin(r)));
            bool overcut = false;
            for (const PlotPoint& p : points)
                overcut = overcut || (p.x > 1000.5 && std::abs(p.y) < 0.5);
            EXPECT_EQ(overcut, turn >= 90) << "turn " << side * turn;
        }
    }
}

TEST(PlotLine, StartCutOrCompensatedAndEndCut) {
    LinePoints plain = CurvePlotter::plot_line(0.9, -0.9, 100.7, 0.2, false);
    EXPECT_EQ(std::vector<Point>(plain.begin(), plain.end()),
              (std::vector<Point>{{0, 0}, {100, 0}}));
    LinePoints compensated = CurvePlotter::plot_line(0, 0, 0, 128.5, true, 64.25);
    EXPECT_EQ(std::vector<Point>(compensated.begin(), compensated.end()),
              (std::vector<Point>{{0, 64.25}, {0, 128}}));
    EXPECT_EQ(CurvePlotter::plot_line(5.2, 5.2, 5.9, 5.1, false).size(), 1u) << "one point";
    // A line of no length has no direction: the compensated start steps in +y.
    EXPECT_EQ(CurvePlotter::expand_line({{3, 3}, {3, 3}}, 10), (Point{3, 13}));
    EXPECT_EQ(CurvePlotter::expand_line({{0, 0}, {3, 4}}, 10), (Point{9, 12}));
    EXPECT_EQ(CurvePlotter::expand_line({{0, 0}, {3, 4}}, 10, true), (Point{6, 8}));
}

// After a sharp corner a curve starts angle_compensate in from the corner, and an arc ending
// in a sharp corner runs on past its end along its end tangent.
TEST(PlotPath, CurvesTakePartInCornerCompensation) {
    const Points into_curve = plot("M0,0 L1000,0 C1000,300 1000,600 1000,1000");
    auto overcut = std::find(into_curve.begin(), into_curve.end(), PlotPoint{1014, 0, 1});
    ASSERT_NE(overcut, into_curve.end());
    ASSERT_NE(overcut + 1, into_curve.end());
    EXPECT_EQ(overcut[1].x, 1000);
    EXPECT_GT(overcut[1].y, corner_units);
    EXPECT_LT(overcut[1].y, corner_units + CurvePlotter::sample_spacing);
    EXPECT_EQ(into_curve.back(), (PlotPoint{1000, 1000, 1}));

    const Points out_of_arc = plot("M0,1000 A1000,1000 0 0,1 1000,0 L1000,1000");
    EXPECT_THAT(std::vector<PlotPoint>(out_of_arc.end() - 3, out_of_arc.end()),
                near_points({{1000 + corner_units, 0, 1}, {1000, 14, 1}, {1000, 1000, 1}}));
    EXPECT_THAT(plot("M0,1000 A1000,1000 0 0,1 1000,0").back(), NearPoint(PlotPoint{1000, 0, 1}))
        << "a path ending in an arc has no overcut point";
}

Points read_golden(const std::string& name) {
    std::ifstream file(std::string(VANTREL_TESTDATA) + "/" + name);
    EXPECT_TRUE(file) << name;
    Points points;
    PlotPoint p;
    while (file >> p.x >> p.y >> p.flag)
        points.push_back(p);
    return points;
}

struct CircleCase {
    std::string name;
    std::string path;
    std::string golden;
    friend void PrintTo(const CircleCase& c, std::ostream* out) { *out << c.name; }
};

class Circle : public testing::TestWithParam<CircleCase> {};

// A circle of radius 1000 about (2000, 2000) from (3000, 2000) clockwise on screen.
// Every cut point lies within 2 units of the circle: the cubic pieces end on whole numbers
// (their ends are cut toward zero before the split at turns) and each sample is cut toward
// zero again, up to a unit per axis each time. The path closes where it starts, so the
// closing overcut runs on from the start along the last kept stretch.
TEST_P(Circle, FollowsTheCircleAndOvercutsTheClose) {
    const Points points = plot(GetParam().path);
    EXPECT_EQ(dump(points), dump(read_golden(GetParam().golden)));
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), (PlotPoint{3000, 2000, 1}));
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_EQ(points[i].flag, 1);
        EXPECT_NEAR(std::hypot(points[i].x - 2000, points[i].y - 2000), 1000, 2.0) << i;
    }
    const PlotPoint& overcut = points.back();
    EXPECT_EQ(overcut.flag, 2);
    EXPECT_EQ(points[points.size() - 2], (PlotPoint{3000, 2000, 1}));
    EXPECT_NEAR(std::hypot(overcut.x - 3000, overcut.y - 2000), close_units, 1e-9);
    EXPECT_GT(overcut.y, 2000 + close_units * 0.99) << "on along the circle's downward tangent";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Circle,
    testing::Values(CircleCase{"four_cubics",
                               "M3000,2000 C3000,2552.2847498 2552.2847498,3000 2000,3000 "
                               "C1447.7152502,3000 1000,2552.2847498 1000,2000 "
                               "C1000,1447.7152502 1447.7152502,1000 2000,1000 "
                               "C2552.2847498,1000 3000,1447.7152502 3000,2000 Z",
                               "curve_circle_cubics.txt"},
                    CircleCase{"two_arcs",
                               "M3000,2000 A1000,1000 0 0,1 1000,2000 A1000,1000 0 0,1 3000,2000 Z",
                               "curve_circle_arcs.txt"}),
    [](const auto& info) { return info.param.name; });

// Random open and closed paths of lines, quadratics, cubics and arcs.
std::string random_path(std::mt19937& random, bool closed) {
    std::uniform_real_distribution<double> coordinate(0, 3000);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> count(1, 12);
    auto pt = [&] {
        return fmt::format("{},{}", std::round(coordinate(random)), std::round(coordinate(random)));
    };
    std::string d = "M" + pt();
    for (int i = count(random); i > 0; --i) {
        switch (kind(random)) {
        case 0:
            d += " L" + pt();
            break;
        case 1:
            d += " Q" + pt() + " " + pt();
            break;
        case 2:
            d += " C" + pt() + " " + pt() + " " + pt();
            break;
        default:
            d += fmt::format(" A{},{} {} {},{} ", std::round(coordinate(random)) + 1,
                             std::round(coordinate(random)) + 1, kind(random) * 30,
                             kind(random) % 2, kind(random) / 2) +
                 pt();
        }
    }
    return closed ? d + " Z" : d;
}

// The cut begins at the path's first point and, for an open path, ends exactly on its last
// one: neither thinning nor curve sampling loses the ends. A closed path ends on its first
// point followed by the closing overcut point, the closing length past it.
TEST(PlotPath, StartsAndEndsWhereThePathDoes) {
    std::mt19937 random(4201);
    for (int round = 0; round < 300; ++round) {
        const bool closed = round % 2 == 1;
        const std::string d = random_path(random, closed);
        const geom::Path path = geom::parse_path(d);
        const Point first = *path.first_point();
        const Point last = *path.last_point();
        const Points points = plot(d);
        ASSERT_GE(points.size(), 2u) << d;
        EXPECT_EQ(points.front(), (PlotPoint{std::trunc(first.x), std::trunc(first.y), 1})) << d;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            ASSERT_EQ(points[i].flag, 1) << d;
        if (!closed) {
            EXPECT_EQ(points.back(), (PlotPoint{std::trunc(last.x), std::trunc(last.y), 1})) << d;
            continue;
        }
        const PlotPoint& overcut = points.back();
        EXPECT_EQ(overcut.flag, 2) << d;
        EXPECT_EQ(points[points.size() - 2], (PlotPoint{first.x, first.y, 1})) << d;
        const auto* close = std::get_if<geom::Close>(&path.segments().back());
        ASSERT_NE(close, nullptr);
        if (close->start != close->end) {
            EXPECT_NEAR(std::hypot(overcut.x - first.x, overcut.y - first.y), close_units, 1e-9)
                << d;
        }
    }
}

// Each stream keeps its own compensations and last point: two streams taken in turns give
// what each gives alone.
TEST(PlotPath, StreamsTakenInTurnsDoNotMeet) {
    const geom::Path a = geom::parse_path("M0,0 Q500,800 1000,0 L1000,1000 C800,1200 0,900 0,0");
    const geom::Path b = geom::parse_path("M0,0 L2000,0 L2000,2000 A900,900 0 0,1 0,0 Z");
    const Points alone_a = drain(CurvePlotter::plot_path(a, 0.38, 0.97));
    const Points alone_b = drain(CurvePlotter::plot_path(b, 2.0, 5.0));
    Generator<PlotPoint> ga = CurvePlotter::plot_path(a, 0.38, 0.97);
    Generator<PlotPoint> gb = CurvePlotter::plot_path(b, 2.0, 5.0);
    Points turns_a, turns_b;
    for (bool more = true; more;) {
        auto pa = ga.next();
        auto pb = gb.next();
        if (pa)
            turns_a.push_back(*pa);
        if (pb)
            turns_b.push_back(*pb);
        more = pa || pb;
    }
    EXPECT_EQ(turns_a, alone_a);
    EXPECT_EQ(turns_b, alone_b);
}

// A stream's buffers serve the next stream once it ends or is dropped, and nothing else goes
// with them: dropped right after a sharp corner that sets the compensation, the first stream
// leaves the second as it is alone.
TEST(PlotPath, ADroppedStreamLeavesNothingToTheNext) {
    const geom::Path sharp = geom::parse_path("M0,0 L1000,0 L1000,1000 C1000,0 0,0 0,1000");
    const geom::Path b = geom::parse_path("M0,0 L2000,0 L2000,2000 A900,900 0 0,1 0,0 Z");
    const Points alone = drain(CurvePlotter::plot_path(b, 2.0, 5.0));
    {
        Generator<PlotPoint> dropped = CurvePlotter::plot_path(sharp, 0.38, 0.97);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(dropped.next());
    }
    EXPECT_EQ(drain(CurvePlotter::plot_path(b, 2.0, 5.0)), alone);
}

// The stream as the plotter interpreter takes it: grouped from the head's position at the
// path's first point, which adds the leading travel point and merges nothing here. Shifted by
// the origin (1000, 1000) and written y first, this is the square job's HPGL.
TEST(PlotPath, GroupedSquareFromItsFirstPoint) {
    Points points;
    for (const PlotPoint& p :
         groups(1000, 1000,
                CurvePlotter::plot_path(
                    geom::parse_path("M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z"), corner_mm,
                    close_mm)))
        points.push_back(p);
    EXPECT_THAT(points, near_points({{1000, 1000, 0},
                                     {1000, 1000, 1},
                                     {3000, 1000, 1},
                                     {3014, 1000, 1},
                                     {3000, 1014, 1},
                                     {3000, 3000, 1},
                                     {3000, 3014, 1},
                                     {2985, 3000, 1},
                                     {985, 3000, 1},
                                     {1000, 3000 - corner_units, 1},
                                     {1000, 1000, 1},
                                     {1000, 1000 - close_units, 2}}));
}

TEST(PlotPath, ALoneSegmentIsAPathWithoutNeighbours) {
    Points points;
    for (const PlotPoint& p :
         CurvePlotter::plot_path(geom::Segment{geom::Line{{0.5, 0.5}, {100.5, 0.5}}}, 0.38, 0.97))
        points.push_back(p);
    EXPECT_EQ(points, (Points{{0, 0, 1}, {100, 0, 1}}));
}

// A square spiral whose sides grow by 7: runs along both axes, every corner sharp.
geom::Path spiral_path(int sides) {
    geom::Path path;
    path.move_to({0, 0});
    Point at{0, 0};
    const Point directions[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < sides; ++i) {
        at += directions[i % 4] * (50.0 + 7.0 * i);
        path.line_to(at);
    }
    return path;
}

// Short lines along a wavy diagonal, most corners blunt, with an arc in the middle.
geom::Path wave_path(int segments) {
    geom::Path path;
    path.move_to({0, 0});
    for (int i = 1; i <= segments; ++i) {
        path.line_to({30.0 * i + std::trunc(200 * std::sin(i / 9.0)), 25.0 * i});
        if (i == segments / 2)
            path.arc_to(700, 400, 30, false, true, {30.0 * i + 900, 25.0 * i});
    }
    return path;
}

// Long paths, where the stream reads thinned runs a point at a time: the count and an FNV-1a
// hash over the bits of every (x, y, flag), recorded from the stream that thinned each run
// whole before it gave the first point, so any point moved, lost or reordered shows.
std::uint64_t fingerprint(const Points& points) {
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&](std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (word >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    for (const PlotPoint& p : points) {
        add(std::bit_cast<std::uint64_t>(p.x));
        add(std::bit_cast<std::uint64_t>(p.y));
        add(static_cast<std::uint64_t>(p.flag));
    }
    return hash;
}

struct LongPathCase {
    std::string name;
    geom::Path path;
    double angle;
    double close;
    std::size_t count;
    std::uint64_t hash;
    friend void PrintTo(const LongPathCase& c, std::ostream* out) { *out << c.name; }
};

class PlotLongPath : public testing::TestWithParam<LongPathCase> {};

TEST_P(PlotLongPath, GivesTheRecordedStream) {
    const LongPathCase& c = GetParam();
    Points points;
    for (const PlotPoint& p : CurvePlotter::plot_path(c.path, c.angle, c.close))
        points.push_back(p);
    EXPECT_EQ(points.size(), c.count);
    EXPECT_EQ(fingerprint(points), c.hash) << fmt::format("{:#x}", fingerprint(points));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotLongPath,
    testing::Values(
        LongPathCase{"zigzag_10k", zigzag_path(10000, false), 0, 0, 22797, 0xfe3009c9a32a7bc},
        LongPathCase{"zigzag_10k_compensated", zigzag_path(10000, false), corner_mm, close_mm,
                     29999, 0x96b2b0938f8a82ec},
        LongPathCase{"zigzag_odd_closed", zigzag_path(3001, true), corner_mm, close_mm, 9005,
                     0x146d4646baa2953f},
        LongPathCase{"mixed_2k", mixed_path(2000), corner_mm, close_mm, 19681, 0x9a4056a372fbcc98},
        LongPathCase{"spiral_1k", spiral_path(1000), corner_mm, close_mm, 2999, 0xaccae328b3267457},
        LongPathCase{"spiral_1k_plain", spiral_path(1000), 0, 0, 2999, 0x53c93560ac0dd92f},
        LongPathCase{"wave_3k", wave_path(3000), corner_mm, close_mm, 1404, 0xc38400c5cafc2626}),
    [](const testing::TestParamInfo<LongPathCase>& info) { return info.param.name; });

} // namespace
} // namespace vantrel::planning
