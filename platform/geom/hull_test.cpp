/*
 * Tests convex_hull on a square with edge, interior and repeated points, and on empty, single,
 * collinear and triangle inputs. It also checks seeded random sets for the start point and for
 * containment.
 */
#include "platform/geom/hull.h"

#include <gtest/gtest.h>
#include <random>

namespace vantrel::geom {
namespace {

TEST(ConvexHull, StartsAtLeastXAndGoesOnceAround) {
    std::vector<Point> pts{{5, 5}, {10, 10}, {0, 10}, {10, 0}, {5, 0}, {0, 0}, {3, 7}, {10, 0}};
    // (5, 0) lies on the bottom edge and (10, 0) is repeated; both drop out, along with the
    // interior points.
    std::vector<Point> want{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(convex_hull(pts), want);
}

TEST(ConvexHull, SmallAndDegenerateSets) {
    EXPECT_TRUE(convex_hull({}).empty());
    EXPECT_EQ(convex_hull({{1, 1}, {1, 1}}), std::vector<Point>({{1, 1}}));
    // Three collinear points keep only the two ends, in sorted order.
    EXPECT_EQ(convex_hull({{2, 2}, {0, 0}, {1, 1}}), std::vector<Point>({{0, 0}, {2, 2}}));
    EXPECT_EQ(convex_hull({{0, 5}, {3, 0}, {3, 9}}), std::vector<Point>({{0, 5}, {3, 0}, {3, 9}}));
}

TEST(ConvexHull, EveryPointInsideRandomSets) {
    // A fixed seed keeps the random sets the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int n = 0; n < 50; ++n) {
        std::vector<Point> pts(200);
        for (Point& p : pts)
            p = {u(rng), u(rng)};
        std::vector<Point> h = convex_hull(pts);
        ASSERT_GE(h.size(), 3u);
        for (std::size_t i = 1; i < h.size(); ++i)
            EXPECT_LE(h[0].x, h[i].x);
        for (std::size_t i = 0; i < h.size(); ++i) {
            const Point a = h[i], b = h[(i + 1) % h.size()];
            for (const Point& p : pts)
                EXPECT_GE(cross(b - a, p - a), -1e-9);
        }
    }
}

} // namespace
} // namespace vantrel::geom
