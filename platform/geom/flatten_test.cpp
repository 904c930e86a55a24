/*
 * Checks flattening on a large circle's length and chord error, on a cubic sampled densely against
 * its chords at three tolerances, and on subpath and Close layout. It also checks the step-count
 * cap and the reuse of caller storage.
 */
#include "platform/geom/flatten.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::geom {
namespace {

TEST(Flatten, CircleLengthAgreesWithTrueLength) {
    const double r = 1000;
    // At radius 1000 and tolerance 0.001, the polyline length must match 2 pi r within 0.01.
    Polylines lines = flatten(circle_path(0, 0, r), 0.001);
    ASSERT_EQ(lines.count(), 1u);
    EXPECT_NEAR(lines.length(), 2 * std::numbers::pi * r, 0.01);
    // A closed circle ends on its first point.
    EXPECT_EQ(lines.points.front(), lines.points.back());
    // Every chord stays within the tolerance: vertices on the circle, midpoints within tol.
    for (std::size_t i = 1; i < lines.points.size(); ++i) {
        EXPECT_NEAR(lines.points[i].length(), r, 1e-9);
        const Point mid = (lines.points[i - 1] + lines.points[i]) / 2;
        // A chord whose sagitta is within tolerance has its midpoint no nearer the centre than r -
        // tol.
        EXPECT_GE(mid.length(), r - 0.001);
    }
}

TEST(Flatten, CubicWithinTolerance) {
    const CubicBezier c{{100, 200}, {300, -50}, {-20, 40}, {250, 260}};
    Path p;
    p.move_to(c.start).cubic_to(c.control1, c.control2, c.end);
    for (double tol : {1.0, 0.1, 0.01}) {
        Polylines lines = flatten(p, tol);
        // Every curve point lies within tol of some chord: check dense samples against the
        // polyline's chords near the same parameter.
        const std::size_t n = lines.points.size() - 1;
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t * n), n - 1);
            const Point a = lines.points[k], b = lines.points[k + 1], q = c.point(t);
            const Point ab = b - a;
            // u projects q onto the chord's line, clamped to the chord, giving the nearest chord
            // point.
            const double u = std::clamp(dot(q - a, ab) / ab.length_squared(), 0.0, 1.0);
            EXPECT_LE(distance(q, a + ab * u), tol) << tol << " " << t;
        }
        // Chords inscribed in the curve can be no longer than the curve itself.
        EXPECT_LE(lines.length(), c.length());
        EXPECT_EQ(lines.points.back(), c.end);
    }
}

TEST(Flatten, SubpathsAndLinesAndCloses) {
    Polylines lines = flatten(parse_path("M0 0L10 0L10 10ZM20 20L30 20"), 0.1);
    ASSERT_EQ(lines.count(), 2u);
    // The first subpath has four points: the Move point, two Line ends and the Close's return to
    // (0, 0).
    EXPECT_EQ(lines.end_of(0) - lines.begin_of(0), 4u);
    EXPECT_EQ(lines.points[3], Point(0, 0));
    EXPECT_EQ(lines.points[lines.begin_of(1)], Point(20, 20));
    // The length counts the closing chord sqrt(200) from (10, 10) back to (0, 0), but no jump
    // between the two subpaths.
    EXPECT_EQ(lines.length(), 10 + 10 + std::sqrt(200.0) + 10);
    EXPECT_EQ(flatten(Path(), 0.1).count(), 0u);
}

TEST(Flatten, StepCountsAreBounded) {
    EXPECT_EQ(flatten_steps(Move{}, 1), 0);
    EXPECT_EQ(flatten_steps(Line{{0, 0}, {1e9, 0}}, 1e-9), 1);
    CubicBezier huge{{0, 0}, {1e12, 1e12}, {-1e12, 1e12}, {0, 0}};
    // Both second differences are near 3.16e12, so at 1e-6 the raw count is about 1.5e9, far above
    // the cap.
    EXPECT_EQ(flatten_steps(huge, 1e-6), max_flatten_steps);
    // A tolerance of 0 is replaced by a tiny positive value, so it also yields the cap rather than
    // dividing by zero.
    EXPECT_EQ(flatten_steps(huge, 0), max_flatten_steps);
    // Evenly spaced collinear control points have zero second differences, so the cubic needs only
    // one chord.
    EXPECT_EQ(flatten_steps(CubicBezier{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1), 1);
}

TEST(Flatten, ReusesStorage) {
    Polylines lines;
    Path p = circle_path(0, 0, 100);
    flatten(p, 0.01, lines);
    const std::size_t n = lines.points.size();
    const Point* data = lines.points.data();
    flatten(p, 0.01, lines);
    EXPECT_EQ(lines.points.size(), n);
    // An unchanged data pointer shows that the second call reused the buffer.
    EXPECT_EQ(lines.points.data(), data);
}

} // namespace
} // namespace vantrel::geom
