#include "planning/endpoint_index.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Point;

// Half anywhere on a 1000 square, half on a coarse grid of cells a side so that many coincide.
std::vector<Point> scattered_points(std::mt19937& rng, std::size_t count, int cells) {
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::uniform_int_distribution<int> cell(0, cells - 1);
    std::vector<Point> points(count);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = i % 2 ? Point{coordinate(rng), coordinate(rng)}
                          : Point{cell(rng) * 100.0, cell(rng) * 100.0};
    return points;
}

// Against every point tried by hand: all points within reach come back, none clearly beyond
// it, also after weights change; a visitor answering false stops the walk.
TEST(EndpointIndex, FindsExactlyThePointsWithinReach) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(0, 1000), length(0, 60);
    const std::vector<Point> points = scattered_points(rng, 3000, 10);
    EndpointIndex index(points);
    std::vector<double> weight(points.size(), 0.0);
    for (int round = 0; round < 200; ++round) {
        for (int change = 0; change < 50; ++change) {
            const auto at = static_cast<std::uint32_t>(rng() % points.size());
            weight[at] = change % 10 == 0 ? 0.0 : length(rng) * (change % 7 == 0 ? 10 : 1);
            index.set_weight(at, weight[at]);
        }
        const Point centre =
            round % 3 ? Point{coordinate(rng), coordinate(rng)} : points[rng() % points.size()];
        const double radius = round % 5 == 0 ? 0.0 : length(rng);
        const bool weighted = round % 2 == 0;
        std::vector<std::uint32_t> found;
        EXPECT_TRUE(index.for_each_near(centre, radius, weighted, [&](std::uint32_t p) {
            found.push_back(p);
            return true;
        }));
        std::sort(found.begin(), found.end());
        ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end());
        for (std::uint32_t p = 0; p < points.size(); ++p) {
            const double reach = weighted ? std::max(radius, weight[p]) : radius;
            const double d = std::hypot(points[p].x - centre.x, points[p].y - centre.y);
            const bool listed = std::binary_search(found.begin(), found.end(), p);
            if (d <= reach) {
                EXPECT_TRUE(listed) << round << " point " << p;
            } else if (d > reach * (1 + 1e-6)) {
                EXPECT_FALSE(listed) << round << " point " << p;
            }
        }
        if (found.size() > 1) {
            std::size_t visits = 0;
            EXPECT_FALSE(index.for_each_near(centre, radius, weighted,
                                             [&](std::uint32_t) { return ++visits < 2; }));
            EXPECT_EQ(visits, 2u);
        }
    }
    EXPECT_TRUE(
        EndpointIndex(std::span<const Point>{}).for_each_near({0, 0}, 1, true, [](std::uint32_t) {
            ADD_FAILURE();
            return true;
        }));
}

// The nearest heavy-enough point against a scan of all, ties to the lowest name, while
// points are taken in and out as the cut planner's greedy tour does, one at a time and, now
// and then, all at once.
TEST(EndpointIndex, NearestAmongHeavyPointsMatchesAFullScan) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    const std::vector<Point> points = scattered_points(rng, 2000, 8);
    EndpointIndex index(points);
    std::vector<double> weight(points.size(), 0.0);
    EXPECT_FALSE(index.nearest({5, 5}, 1.0));
    for (int round = 0; round < 400; ++round) {
        if (round % 100 == 50) {
            // Every third point, or every point but every third one.
            for (std::size_t p = 0; p < points.size(); ++p)
                weight[p] = (p % 3 == 0) == (round < 200) ? 1.0 : 0.0;
            index.set_weights(weight);
        }
        for (int change = 0; change < 20; ++change) {
            const auto at = static_cast<std::uint32_t>(rng() % points.size());
            weight[at] = round < 200 ? 1.0 : 0.0;
            index.set_weight(at, weight[at]);
        }
        const Point centre =
            round % 3 ? Point{coordinate(rng), coordinate(rng)} : points[rng() % points.size()];
        std::optional<std::uint32_t> expected;
        double best = 0;
        for (std::uint32_t p = 0; p < points.size(); ++p) {
            if (weight[p] < 1.0)
                continue;
            const double dx = points[p].x - centre.x, dy = points[p].y - centre.y;
            if (!expected || dx * dx + dy * dy < best)
                expected = p, best = dx * dx + dy * dy;
        }
        EXPECT_EQ(index.nearest(centre, 1.0), expected) << round;
    }
}

// The few nearest against a scan of all: the same distances, nearest first, the point asked
// about left out; among many ends at one point (stacked copies) the list is still full.
TEST(EndpointIndex, NearestFewAreTheNearestByAScan) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    const std::vector<Point> points = scattered_points(rng, 1500, 6);
    const EndpointIndex index(points);
    std::vector<std::uint32_t> found;
    for (int round = 0; round < 300; ++round) {
        const auto skip = static_cast<std::uint32_t>(rng() % points.size());
        const Point centre = round % 2 ? points[skip] : Point{coordinate(rng), coordinate(rng)};
        const std::size_t count = 1 + rng() % 12;
        index.nearest_few(centre, count, skip, found);
        std::vector<double> expected;
        for (std::uint32_t p = 0; p < points.size(); ++p)
            if (p != skip)
                expected.push_back(std::hypot(points[p].x - centre.x, points[p].y - centre.y));
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(found.size(), count) << round;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_NE(found[i], skip);
            EXPECT_DOUBLE_EQ(
                std::hypot(points[found[i]].x - centre.x, points[found[i]].y - centre.y),
                expected[i])
                << round << " #" << i;
        }
    }
    index.nearest_few({0, 0}, 5, 0, found);
    EXPECT_EQ(found.size(), 5u);
    EndpointIndex(std::span<const Point>{}).nearest_few({0, 0}, 3, 0, found);
    EXPECT_TRUE(found.empty());
}

} // namespace
} // namespace vantrel::planning
