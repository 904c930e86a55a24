#include "planning/douglas_peucker.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Point;

// The kept points as the point-at-a-time walk gives them.
std::vector<Point> walked(DouglasPeucker& thinner, const std::vector<Point>& points) {
    std::vector<Point> kept;
    thinner.start(points);
    while (const std::optional<Point> p = thinner.next())
        kept.push_back(*p);
    EXPECT_TRUE(thinner.disqualify_list.empty());
    return kept;
}

// Checks that the walk agrees with run().
std::vector<Point> kept_in_path_order(const std::vector<Point>& points) {
    DouglasPeucker thinner;
    thinner.run(points);
    EXPECT_TRUE(thinner.disqualify_list.empty());
    std::vector<Point> kept(thinner.qualify_list.rbegin(), thinner.qualify_list.rend());
    EXPECT_EQ(walked(thinner, points), kept);
    return kept;
}

struct ThinningCase {
    std::string name;
    std::vector<Point> input;
    std::vector<Point> kept;
    friend void PrintTo(const ThinningCase& c, std::ostream* out) { *out << c.name; }
};

class Thinning : public testing::TestWithParam<ThinningCase> {};

TEST_P(Thinning, KeepsExactlyTheseInPathOrder) {
    EXPECT_EQ(kept_in_path_order(GetParam().input), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Thinning,
    testing::Values(
        ThinningCase{"collinear_middle_dropped", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        ThinningCase{"three_units_off_kept", {{0, 0}, {5, 3}, {10, 0}}, {{0, 0}, {5, 3}, {10, 0}}},
        ThinningCase{"two_units_off_dropped", {{0, 0}, {5, 2}, {10, 0}}, {{0, 0}, {10, 0}}},
        ThinningCase{
            "vertical_chord_keeps_all", {{0, 0}, {0, 5}, {0, 10}}, {{0, 0}, {0, 5}, {0, 10}}},
        // First equal to last counts as a vertical chord: the first interior point splits
        // off, and the rest (a chord from (10,0) back to (0,0)) drops the collinear (5,0).
        ThinningCase{"closed_loop_splits_at_first_interior",
                     {{0, 0}, {10, 0}, {5, 0}, {0, 0}},
                     {{0, 0}, {10, 0}, {0, 0}}},
        ThinningCase{"one_point", {{3, 4}}, {{3, 4}}},
        ThinningCase{"two_points", {{3, 4}, {3, 4}}, {{3, 4}, {3, 4}}},
        ThinningCase{"empty", {}, {}},
        // Two points at the same greatest distance: the first one splits, and (6,3), 0.89
        // units from the chord (4,3)-(10,0), goes. Were the last to win, all four would stay.
        ThinningCase{"first_of_equal_distances_wins",
                     {{0, 0}, {4, 3}, {6, 3}, {10, 0}},
                     {{0, 0}, {4, 3}, {10, 0}}},
        // The corner batch of a 1000-unit square with its overcut points: (0,1000) sits on
        // the chord from (985,1000) to (-14,1000) and goes.
        ThinningCase{"square_corner_batch",
                     {{0, 0},
                      {1000, 0},
                      {1014, 0},
                      {1000, 14},
                      {1000, 1000},
                      {1000, 1014},
                      {985, 1000},
                      {0, 1000},
                      {-14, 1000}},
                     {{0, 0},
                      {1000, 0},
                      {1014, 0},
                      {1000, 14},
                      {1000, 1000},
                      {1000, 1014},
                      {985, 1000},
                      {-14, 1000}}}),
    [](const auto& info) { return info.param.name; });

TEST(PointToLineDistance, SlopeFormAndVerticalSentinel) {
    EXPECT_DOUBLE_EQ(point2LineDistance({5, 3}, {0, 0}, {10, 0}), 3.0);
    EXPECT_DOUBLE_EQ(point2LineDistance({0, 10}, {0, 0}, {10, 10}), std::sqrt(50.0));
    EXPECT_EQ(point2LineDistance({7, 7}, {2, 0}, {2, 9}), 9999999.0);
    EXPECT_EQ(point2LineDistance({7, 7}, {2, 3}, {2, 3}), 9999999.0);
}

// Whatever the polyline: the result is a subsequence of the input that keeps both ends, and
// every dropped point lies within the threshold of the chord between its kept neighbours. x
// grows strictly, so every point is distinct and no chord is vertical.
TEST(Thinning, PropertiesOnRandomPolylines) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> advance(1, 6);
    std::uniform_int_distribution<int> height(-8, 8);
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 500; ++round) {
        std::vector<Point> input;
        double x = 0;
        for (int i = length(random); i > 0; --i) {
            x += advance(random);
            input.push_back({x, static_cast<double>(height(random))});
        }
        const std::vector<Point> kept = kept_in_path_order(input);
        ASSERT_GE(kept.size(), std::min<std::size_t>(input.size(), 2));
        EXPECT_EQ(kept.front(), input.front());
        EXPECT_EQ(kept.back(), input.back());
        std::size_t i = 0;
        for (std::size_t k = 1; k < kept.size(); ++k) {
            const std::size_t from = i;
            while (i < input.size() && input[i] != kept[k])
                ++i;
            ASSERT_LT(i, input.size()) << "kept points are a subsequence of the input";
            for (std::size_t j = from + 1; j < i; ++j)
                EXPECT_LT(point2LineDistance(input[j], input[from], input[i]),
                          DouglasPeucker::THRESHOLD);
        }
    }
}

// The algorithm as plainly as it can be written: sub-lists copied onto the work list, every
// interior point measured. The thinner must give exactly its answer on large batches too,
// where it skips blocks of points that cannot be the farthest.
std::vector<Point> plain_thinning(const std::vector<Point>& points) {
    std::vector<Point> qualify;
    std::vector<std::vector<Point>> work;
    auto thin = [&](const std::vector<Point>& list) {
        if (list.size() < 3) {
            qualify.insert(qualify.end(), list.rbegin(), list.rend());
            return;
        }
        std::size_t farthest = 0;
        double greatest = 0;
        for (std::size_t i = 1; i + 1 < list.size(); ++i) {
            const double d = point2LineDistance(list[i], list.front(), list.back());
            if (d > greatest) {
                greatest = d;
                farthest = i;
            }
        }
        if (greatest < DouglasPeucker::THRESHOLD) {
            qualify.push_back(list.back());
            qualify.push_back(list.front());
            return;
        }
        work.emplace_back(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(farthest));
        std::vector<Point> b(list.begin() + static_cast<std::ptrdiff_t>(farthest), list.end());
        if (b.size() < 3)
            qualify.insert(qualify.end(), b.rbegin(), b.rend());
        else
            work.push_back(std::move(b));
    };
    if (points.empty())
        return qualify;
    thin(points);
    while (!work.empty()) {
        std::vector<Point> next = std::move(work.back());
        work.pop_back();
        thin(next);
    }
    return qualify;
}

TEST(Thinning, LargeBatchesMatchThePlainAlgorithm) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<double> wide(-5000, 5000);
    std::vector<std::pair<std::string, std::vector<Point>>> batches;
    for (int n : {257, 300, 1000, 3000, 4113}) {
        std::vector<Point> zigzag, diagonal_zigzag, walk, noise, grid, loop;
        Point at{0, 0};
        for (int i = 0; i < n; ++i) {
            zigzag.push_back({100.0 * i, (i % 2) * 1000.0});
            diagonal_zigzag.push_back({100.0 * i + (i % 2) * 700.0, 100.0 * i - (i % 2) * 700.0});
            at += Point{static_cast<double>(small(random)), static_cast<double>(small(random))};
            walk.push_back(at);
            noise.push_back({std::trunc(wide(random)), std::trunc(wide(random))});
            // Many exact ties: points on a coarse grid along a line.
            grid.push_back({static_cast<double>(i), static_cast<double>((i * 7) % 5)});
            const double a = 6.283185307179586 * i / n;
            loop.push_back({std::trunc(1000 * std::cos(a)), std::trunc(1000 * std::sin(a))});
        }
        loop.push_back(loop.front());
        for (auto& [name, points] : {std::pair{"zigzag", zigzag},
                                     {"diagonal_zigzag", diagonal_zigzag},
                                     {"walk", walk},
                                     {"noise", noise},
                                     {"grid", grid},
                                     {"loop", loop}})
            batches.emplace_back(fmt::format("{} {}", name, n), points);
    }
    DouglasPeucker thinner;
    for (const auto& [name, points] : batches) {
        thinner.run(points);
        const std::vector<Point> plain = plain_thinning(points);
        EXPECT_EQ(thinner.qualify_list, plain) << name;
        EXPECT_EQ(walked(thinner, points), std::vector<Point>(plain.rbegin(), plain.rend()))
            << name;
    }
}

TEST(Thinning, LongVerticalRunKeepsEveryPoint) {
    std::vector<Point> run;
    for (int i = 0; i < 20000; ++i)
        run.push_back({100, static_cast<double>(i)});
    EXPECT_EQ(kept_in_path_order(run), run);
}

} // namespace
} // namespace vantrel::planning
