#include "planning/vector_montonizer.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Point;

struct InsideCase {
    std::string name;
    Point p;
    bool inside;
    friend void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }
};

class SquareInside : public testing::TestWithParam<InsideCase> {};

// A closed square 0..10; its last point repeats the first, as sampled outlines do.
TEST_P(SquareInside, EvenOddWithBoundaryInside) {
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    VectorMontonizer m;
    m.add_cluster(square);
    EXPECT_EQ(m.is_point_inside(GetParam().p.x, GetParam().p.y), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareInside,
    testing::Values(InsideCase{"centre", {5, 5}, true}, InsideCase{"left_edge", {0, 5}, true},
                    InsideCase{"right_edge", {10, 5}, true},
                    InsideCase{"top_edge_is_upper_ends", {5, 10}, true},
                    // At the lowest y every edge's event is not yet passed: no crossing.
                    InsideCase{"bottom_edge_no_crossing", {5, 0}, false},
                    InsideCase{"outside_left", {-0.5, 5}, false},
                    InsideCase{"outside_above", {5, 10.5}, false},
                    InsideCase{"outside_below", {5, -1}, false}),
    [](const auto& info) { return info.param.name; });

TEST(VectorMontonizer, LocalMinimumGivesNoCrossingAndMaximumTwo) {
    // A diamond: bottom vertex (5,0) is a local minimum, top (5,10) a local maximum.
    const std::vector<Point> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}};
    VectorMontonizer m;
    m.add_cluster(diamond);
    EXPECT_FALSE(m.is_point_inside(5, 0));
    EXPECT_TRUE(m.is_point_inside(5, 10));
    EXPECT_EQ(m.actives().size(), 2u);
    EXPECT_TRUE(m.is_point_inside(5, 5));
    EXPECT_FALSE(m.is_point_inside(1, 1));
}

TEST(VectorMontonizer, SweepsUpAndDownToTheSameAnswers) {
    // A square with a square hole: even-odd leaves the hole outside.
    VectorMontonizer m;
    m.add_cluster(std::vector<Point>{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}});
    m.add_cluster(std::vector<Point>{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
    for (const double y : {25.0, 15.0, 5.0, 15.0, 28.0, 15.0}) {
        EXPECT_TRUE(m.is_point_inside(5, y)) << y;
        EXPECT_EQ(m.is_point_inside(15, y), !(y > 10 && y <= 20)) << y;
    }
}

// Reset keeps the outline, clear drops it; either way the structure then answers as a fresh
// one given the same outline.
TEST(VectorMontonizer, ResetOrClearAnswersLikeAFreshStructure) {
    const std::vector<Point> tri = {{0, 0}, {10, 10}, {20, 0}, {0, 0}};
    const std::vector<Point> square = {{-5, -5}, {30, -5}, {30, 30}, {-5, 30}, {-5, -5}};
    for (const bool cleared : {false, true}) {
        VectorMontonizer used(-100, 100, -100);
        used.add_cluster(cleared ? square : tri);
        used.is_point_inside(10, 9);
        if (cleared) {
            used.clear();
            used.add_cluster(tri);
        } else {
            used.reset();
        }
        VectorMontonizer fresh(-100, 100, -100);
        fresh.add_cluster(tri);
        for (const double y : {0.0, 10.0, 5.0, 20.0, -1.0}) {
            EXPECT_EQ(used.is_point_inside(10, y), fresh.is_point_inside(10, y)) << y;
            EXPECT_EQ(used.actives(), fresh.actives()) << y;
        }
    }
}

// Outlines whose corners share a few heights, so many events tie: a sweep up and down over
// them answers as the plain even-odd count of crossings does.
TEST(VectorMontonizer, TiedHeightsAnswerAsCountingCrossings) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> height(0, 4);
    std::uniform_real_distribution<double> x(0, 100), probe(-5, 105);
    for (int round = 0; round < 20; ++round) {
        std::vector<Point> outline;
        for (int i = 0; i < 40; ++i)
            outline.push_back({x(rng), 20.0 * height(rng)});
        outline.push_back(outline.front());
        VectorMontonizer m;
        m.add_cluster(outline);
        for (int q = 0; q < 200; ++q) {
            // Heights between the corners' own, so no probe lies on a corner's height.
            const Point p{probe(rng), 20.0 * height(rng) + 1.0 + 18.0 * (q % 7) / 7.0};
            bool inside = false;
            for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
                if ((outline[i].y > p.y) != (outline[j].y > p.y) &&
                    p.x < (outline[j].x - outline[i].x) * (p.y - outline[i].y) /
                                  (outline[j].y - outline[i].y) +
                              outline[i].x)
                    inside = !inside;
            EXPECT_EQ(m.is_point_inside(p.x, p.y), inside) << round << " " << p.x << "," << p.y;
        }
    }
}

} // namespace
} // namespace vantrel::planning
