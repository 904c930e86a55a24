#include "planning/vector_montonizer.h"

#include <gtest/gtest.h>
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

TEST(VectorMontonizer, ResetAnswersLikeAFreshStructure) {
    const std::vector<Point> tri = {{0, 0}, {10, 10}, {20, 0}, {0, 0}};
    VectorMontonizer used;
    used.add_cluster(tri);
    used.is_point_inside(10, 9);
    used.reset();
    VectorMontonizer fresh;
    fresh.add_cluster(tri);
    for (const double y : {0.0, 10.0, 5.0}) {
        EXPECT_EQ(used.is_point_inside(10, y), fresh.is_point_inside(10, y));
        EXPECT_EQ(used.actives(), fresh.actives());
    }
}

} // namespace
} // namespace vantrel::planning
