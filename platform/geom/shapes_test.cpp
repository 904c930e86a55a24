/*
 * Tests the shape builders by writing each path as path data and comparing strings. It also checks
 * measured lengths and boxes, the points-attribute reader, and the debug SVG drawn from several
 * shapes.
 */
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::geom {
namespace {

struct ShapeCase {
    const char* name;
    Path path;
    const char* data;
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

// Compares each path in the table against its write_path_data text.
TEST_P(Shapes, AsPathData) {
    EXPECT_EQ(write_path_data(GetParam().path), GetParam().data);
}

// Shared by the polyline and polygon rows, which differ only in the final Z.
const Point tri[] = {{0, 0}, {10, 0}, {5, 8}};

// In rect_rounded_rx_only, ry is missing and takes rx = 2. In rect_radii_clamped_to_half, rx 20 is
// clamped to 5, which leaves zero-length top and bottom lines.
INSTANTIATE_TEST_SUITE_P(
    Rows, Shapes,
    ::testing::Values(
        ShapeCase{"rect", rect_path(1, 2, 10, 5), "M 1,2 L 11,2 L 11,7 L 1,7 Z"},
        ShapeCase{"rect_rounded_rx_only", rect_path(0, 0, 10, 6, 2),
                  "M 2,0 L 8,0 A 2,2 0 0,1 10,2 L 10,4 A 2,2 0 0,1 8,6 L 2,6 A 2,2 0 0,1 0,4 "
                  "L 0,2 A 2,2 0 0,1 2,0 Z"},
        ShapeCase{"rect_radii_clamped_to_half", rect_path(0, 0, 10, 6, 20, 1),
                  "M 5,0 L 5,0 A 5,1 0 0,1 10,1 L 10,5 A 5,1 0 0,1 5,6 L 5,6 A 5,1 0 0,1 0,5 "
                  "L 0,1 A 5,1 0 0,1 5,0 Z"},
        ShapeCase{"rect_zero_width_draws_nothing", rect_path(0, 0, 0, 6), ""},
        ShapeCase{"rect_zero_rx_is_square", rect_path(0, 0, 4, 4, 0, 3),
                  "M 0,0 L 4,0 L 4,4 L 0,4 Z"},
        ShapeCase{"circle", circle_path(10, 10, 5),
                  "M 15,10 A 5,5 0 0,1 10,15 A 5,5 0 0,1 5,10 A 5,5 0 0,1 10,5 A 5,5 0 0,1 15,10 "
                  "Z"},
        ShapeCase{"circle_zero_radius", circle_path(10, 10, 0), ""},
        ShapeCase{"ellipse_negative_radius", ellipse_path(0, 0, -1, 3), ""},
        ShapeCase{"line", line_path(1, 2, 3, 4), "M 1,2 L 3,4"},
        ShapeCase{"polyline", polyline_path(tri), "M 0,0 L 10,0 L 5,8"},
        ShapeCase{"polygon", polygon_path(tri), "M 0,0 L 10,0 L 5,8 Z"},
        ShapeCase{"polygon_empty", polygon_path({}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// For the rounded rectangle, the straight sides are 2 (10 - 4) + 2 (6 - 4) = 16 = 2 (6 + 2). Its
// four quarter arcs of radius 2 add up to one full circle of 2 pi 2.
TEST(Shapes, CircleAndEllipseMeasure) {
    Path c = circle_path(0, 0, 10);
    EXPECT_NEAR(c.length(), 20 * std::numbers::pi, 1e-9);
    EXPECT_EQ(c.bbox(), BBox(-10, -10, 10, 10));
    Path e = ellipse_path(0, 0, 2, 1);
    EXPECT_NEAR(e.length(), 9.688448220547675, 1e-9);
    BBox b = e.bbox();
    EXPECT_NEAR(b.min_x, -2, 1e-12);
    EXPECT_NEAR(b.max_y, 1, 1e-12);
    Path r = rect_path(0, 0, 10, 6, 2);
    EXPECT_NEAR(r.length(), 2 * (6 + 2) + 2 * std::numbers::pi * 2, 1e-9);
}

// The first text holds seven numbers, so the 7 is dropped and three pairs remain. In "1-2-3-4"
// each minus starts a new number, giving two points. Reading stops at the x, which leaves one
// point.
TEST(Shapes, PointsAttribute) {
    auto pts = parse_points(" 1,2 3 4\n5,6,7 ");
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2], Point(5, 6));
    EXPECT_EQ(parse_points("1-2-3-4").size(), 2u);
    EXPECT_EQ(parse_points("1,2 x 3,4").size(), 1u);
    EXPECT_TRUE(parse_points("").empty());
}

} // namespace
} // namespace vantrel::geom

#include "platform/geom/debug_svg.h"

namespace vantrel::geom {
namespace {

TEST(DebugSvg, DrawsEveryPathInTheirBounds) {
    const Path paths[] = {circle_path(0, 0, 10), rect_path(-5, -5, 30, 10)};
    const std::string svg = debug_svg(paths);
    EXPECT_NE(svg.find("viewBox=\"-11.75 -11.75 38.5 23.5\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke=\"red\""), std::string::npos);
    EXPECT_NE(svg.find("d=\"M 10,0 A 10,10"), std::string::npos);
}

} // namespace
} // namespace vantrel::geom
