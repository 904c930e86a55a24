// The object coordinate system and splines: properties that hold whatever the numbers.
#include "io/dxf_geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::io::dxf {
namespace {

TEST(Ocs, SeenFromBelowMirrorsX) {
    const auto m = ocs_to_world({0, 0, -1});
    EXPECT_EQ(m.apply({3, 4}), (geom::Point{-3, 4}));
    EXPECT_TRUE(ocs_to_world({0, 0, 1}).is_identity());
    // A tilted plane: the image of its x axis is perpendicular to the normal's projection.
    const auto t = ocs_to_world({1, 0, 1});
    EXPECT_NEAR(t.apply_vector({1, 0}).x, 0.0, 1e-12);
}

TEST(Spline, ClampedCubicIsItsOwnBezier) {
    Spline s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const auto p = spline_path(s);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::get<geom::CubicBezier>(p[1]),
              (geom::CubicBezier{{0, 0}, {1, 2}, {3, 2}, {4, 0}}));
}

TEST(Spline, PiecesFollowTheCurveAndMeet) {
    // Uniform interior knots: two cubic pieces; the curve passes through the ends of a
    // clamped spline, and each piece starts where the last ended.
    Spline s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    s.control = {{0, 0}, {1, 3}, {2, -1}, {4, 2}, {5, 0}};
    const auto p = spline_path(s);
    ASSERT_EQ(p.size(), 3u);
    const auto& a = std::get<geom::CubicBezier>(p[1]);
    const auto& b = std::get<geom::CubicBezier>(p[2]);
    EXPECT_EQ(a.start, (geom::Point{0, 0}));
    EXPECT_NEAR(a.end.x, b.start.x, 1e-12);
    EXPECT_NEAR(b.end.x, 5, 1e-12);
    // Smooth joint: the tangents at the joint are parallel.
    const auto ta = a.end - a.control2, tb = b.control1 - b.start;
    EXPECT_NEAR(ta.x * tb.y - ta.y * tb.x, 0.0, 1e-9);
}

TEST(Spline, BadKnotsFallBackToControlPoints) {
    Spline s;
    s.degree = 3;
    s.knots = {0, 1};
    s.control = {{0, 0}, {1, 1}, {2, 0}};
    const auto p = spline_path(s);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<geom::Line>(p[2]));
}

// A spline given only by fit points is a smooth curve through every one of them, not the
// polyline between them; where the entity gives an end tangent, the curve leaves along it.
TEST(Spline, FitPointsGiveACurveThroughThem) {
    Spline s;
    s.degree = 3;
    s.fit = {{0, 0}, {10, 10}, {25, 0}, {30, 10}};
    auto p = spline_path(s);
    ASSERT_EQ(p.size(), 4u);
    for (std::size_t i = 1; i < p.size(); ++i) {
        const auto& c = std::get<geom::CubicBezier>(p[i]);
        EXPECT_EQ(c.start, (geom::Point{s.fit[i - 1].x, s.fit[i - 1].y}));
        EXPECT_EQ(c.end, (geom::Point{s.fit[i].x, s.fit[i].y}));
        // Not the chord: the middle of the piece lies off the straight line.
        const geom::Point mid = c.point(0.5), chord = (c.start + c.end) * 0.5;
        EXPECT_GT(std::hypot(mid.x - chord.x, mid.y - chord.y), 0.5) << i;
    }
    // Smooth at every inner fit point.
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const auto& a = std::get<geom::CubicBezier>(p[i]);
        const auto& b = std::get<geom::CubicBezier>(p[i + 1]);
        const auto ta = a.end - a.control2, tb = b.control1 - b.start;
        EXPECT_NEAR(ta.x * tb.y - ta.y * tb.x, 0.0, 1e-9);
        EXPECT_GT(ta.x * tb.x + ta.y * tb.y, 0.0);
    }
    s.start_tangent = Vec3{0, 5, 0};
    s.end_tangent = Vec3{-1, 0, 0};
    p = spline_path(s);
    const auto& first = std::get<geom::CubicBezier>(p[1]);
    EXPECT_NEAR(first.control1.x, 0.0, 1e-12);
    EXPECT_GT(first.control1.y, 0.0);
    const auto& last = std::get<geom::CubicBezier>(p[3]);
    EXPECT_NEAR(last.control2.y, 10.0, 1e-12);
    EXPECT_GT(last.control2.x, 30.0) << "arrives heading -x";
}

TEST(Units, Table) {
    EXPECT_FALSE(scene_units_per_unit(0));
    EXPECT_DOUBLE_EQ(*scene_units_per_unit(1), 1000);
    EXPECT_DOUBLE_EQ(*scene_units_per_unit(2), 12000);
    EXPECT_DOUBLE_EQ(*scene_units_per_unit(4), 1000 / 25.4);
    EXPECT_DOUBLE_EQ(*scene_units_per_unit(6), 1e6 / 25.4);
    EXPECT_FALSE(scene_units_per_unit(99));
}

} // namespace
} // namespace vantrel::io::dxf
