#include "planning/zingl_plotter.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "planning/point_filters.h"
#include "platform/geom/path_data.h"

namespace vantrel::planning {
namespace {

using geom::Point;
using Points = std::vector<PlotPoint>;

// The device's default compensations, in mm: 14.960638 and 38.188997 scene units.
constexpr double corner_mm = 0.38;
constexpr double close_mm = 0.97;
constexpr double corner_units = corner_mm * 0.0393701 * 1000;
constexpr double close_units = close_mm * 0.0393701 * 1000;

Points plot(const std::string& d, double angle = corner_mm, double close = close_mm) {
    Points out;
    for (const PlotPoint& p : ZinglPlotter::plot_path(geom::parse_path(d), angle, close))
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

MATCHER_P(NearPoint, expected, fmt::format("is within 1e-6 of {}", testing::PrintToString(expected))) {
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
                   {{0, 0, 1}, {1000, 0, 1}, {1014, 0, 1}, {1000, 14, 1}, {1000, 1000, 1},
                    {1000, 1014, 1}, {985, 1000, 1}, {-14, 1000, 1},
                    {0, 1000 - corner_units, 1}, {0, 0, 1}, {0, -close_units, 2}}},
        StreamCase{"open_polyline_has_no_closing_point",
                   "M0,0 L1000,0 L1000,1000 L0,1000",
                   {{0, 0, 1}, {1000, 0, 1}, {1014, 0, 1}, {1000, 14, 1}, {1000, 1000, 1},
                    {1000, 1014, 1}, {985, 1000, 1}, {0, 1000, 1}}},
        StreamCase{"corner_of_short_lines_is_not_compensated",
                   "M0,0 L30,0 L30,30",
                   {{0, 0, 1}, {30, 0, 1}, {30, 0, 1}, {30, 30, 1}}},
        // The last side ends on the start, so the zero-length Close runs on along it.
        StreamCase{"zero_length_close_overcuts_along_the_last_line",
                   "M0,0 L1000,0 L1000,1000 L0,1000 L0,0 Z",
                   {{0, 0, 1}, {1000, 0, 1}, {1014, 0, 1}, {1000, 14, 1}, {1000, 1000, 1},
                    {1000, 1014, 1}, {985, 1000, 1}, {0, 1000, 1}, {-14, 1000, 1}, {0, 985, 1},
                    {0, 0, 1}, {0, 0, 1}, {0, -close_units, 2}}},
        StreamCase{"move_between_subpaths_travels",
                   "M0,0 L100,0 M200,200 L300,200",
                   {{0, 0, 1}, {100, 0, 1}, {100, 0, 0}, {200, 200, 0}, {200, 200, 1},
                    {300, 200, 1}}},
        StreamCase{"fractions_cut_toward_zero", "M-10.7,3.9 L50.5,-20.2",
                   {{-10, 3, 1}, {50, -20, 1}}},
        StreamCase{"empty_path", "", {}}),
    [](const auto& info) { return info.param.name; });

struct CornerCase {
    std::string name;
    double incoming_degrees; // direction from the corner back along the first side
    double outgoing_degrees; // direction from the corner along the next side
    int angle;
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
    EXPECT_EQ(ZinglPlotter::get_cross_angle(away_from_origin(c.incoming_degrees),
                                            away_from_origin(c.outgoing_degrees)),
              c.angle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossAngle,
    testing::Values(CornerCase{"straight_on", 180, 0, 180},
                    CornerCase{"right_angle", 180, -90, 90},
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
    EXPECT_EQ(ZinglPlotter::get_cross_angle(away_from_origin(90, 39.9), long_side), 360);
    EXPECT_EQ(ZinglPlotter::get_cross_angle(long_side, away_from_origin(90, 39.9)), 360);
    EXPECT_EQ(ZinglPlotter::get_cross_angle(long_side, away_from_origin(90, 40)), 90);
}

// A corner is compensated exactly when it is sharp (90 degrees or less), turning left or
// right: the overcut point (1014, 0) past the corner is in the stream, and then only.
TEST(PlotPath, CompensatesOnlySharpCornersWhicheverWayTheyTurn) {
    for (int turn = 5; turn <= 165; turn += 10) {
        for (int side : {1, -1}) {
            const double r = side * turn * std::numbers::pi / 180;
            const Points points = plot(fmt::format("M0,0 L1000,0 L{},{}", 1000 + 1000 * std::cos(r),
                                                   1000 * std::sin(r)));
            bool overcut = false;
            for (const PlotPoint& p : points)
                overcut = overcut || (p.x > 1000.5 && std::abs(p.y) < 0.5);
            EXPECT_EQ(overcut, turn >= 90) << "turn " << side * turn;
        }
    }
}

TEST(PlotLine, StartCutOrCompensatedAndEndCut) {
    LinePoints plain = ZinglPlotter::plot_line(0.9, -0.9, 100.7, 0.2, false);
    EXPECT_EQ(std::vector<Point>(plain.begin(), plain.end()), (std::vector<Point>{{0, 0}, {100, 0}}));
    LinePoints compensated = ZinglPlotter::plot_line(0, 0, 0, 128.5, true, 64.25);
    EXPECT_EQ(std::vector<Point>(compensated.begin(), compensated.end()),
              (std::vector<Point>{{0, 64.25}, {0, 128}}));
    EXPECT_EQ(ZinglPlotter::plot_line(5.2, 5.2, 5.9, 5.1, false).size(), 1u) << "one point";
    // A line of no length has no direction: the compensated start steps in +y.
    EXPECT_EQ(ZinglPlotter::expand_line({{3, 3}, {3, 3}}, 10), (Point{3, 13}));
    EXPECT_EQ(ZinglPlotter::expand_line({{0, 0}, {3, 4}}, 10), (Point{9, 12}));
    EXPECT_EQ(ZinglPlotter::expand_line({{0, 0}, {3, 4}}, 10, true), (Point{6, 8}));
}

} // namespace
} // namespace vantrel::planning
