#include "planning/cut_planner.h"
#include "planning/nesting_order.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Path;

Path square(double x, double y, double side) {
    return geom::parse_path(fmt::format("M{},{} L{},{} L{},{} L{},{} Z", x, y, x + side, y,
                                        x + side, y + side, x, y + side)
                                .c_str());
}

Path circle(double cx, double cy, double r) {
    return geom::parse_path(fmt::format("M{},{} A{},{} 0 1 0 {},{} A{},{} 0 1 0 {},{} Z", cx + r,
                                        cy, r, r, cx - r, cy, r, r, cx + r, cy)
                                .c_str());
}

NestingOrder order_of(const std::vector<Path>& subpaths) {
    return nesting_order(HeldSubpaths(subpaths));
}

using Ids = std::vector<std::uint32_t>;

// Squares around one centre, the outermost first: each waits for the next smaller one alone,
// and finding that takes a test or two per square, not one per pair.
TEST(NestingOrder, ANestOfDepthDCostsAboutDTests) {
    std::vector<Path> nest;
    const int depth = 60;
    for (int i = depth; i > 0; --i)
        nest.push_back(square(500 - i, 500 - i, 2.0 * i));
    const NestingOrder order = order_of(nest);
    for (std::uint32_t id = 0; id + 1 < nest.size(); ++id)
        EXPECT_EQ(order.inners_of[id], Ids{id + 1}) << id;
    EXPECT_TRUE(order.inners_of.back().empty());
    EXPECT_LE(order.containment_tests, 2u * depth);
    EXPECT_LE(order.samplings, nest.size());
    // The cut runs from the middle out.
    const std::vector<Path> cut = CutPlanner::optimize_general(nest).subpaths();
    for (std::size_t i = 0; i + 1 < cut.size(); ++i)
        EXPECT_LT(cut[i].bbox().width(), cut[i + 1].bbox().width()) << i;
}

// Nests apart from each other, their squares listed in shuffled order, one large square around
// the first two nests: each square waits for the next smaller of its nest alone, the large
// square for the two nests' outer squares alone, and each square is tested about once.
TEST(NestingOrder, ShuffledNestsEachWaitForTheirNearestInner) {
    struct Placed {
        Path path;
        int nest, level; // level 0 the smallest; nest -1 the large square
    };
    std::vector<Placed> design;
    const int nests = 30, depth = 3;
    for (int nest = 0; nest < nests; ++nest)
        for (int level = 0; level < depth; ++level) {
            const double x = 300.0 * (nest % 6) + 100, y = 700.0 * (nest / 6) + 100;
            const double side = 20.0 * (level + 1);
            design.push_back({square(x - side / 2, y - side / 2, side), nest, level});
        }
    design.push_back({square(0, 0, 600), -1, depth});
    std::mt19937 rng(3);
    std::shuffle(design.begin(), design.end(), rng);
    std::vector<Path> subpaths;
    std::map<std::pair<int, int>, std::uint32_t> id_of;
    for (const Placed& p : design) {
        id_of[{p.nest, p.level}] = static_cast<std::uint32_t>(subpaths.size());
        subpaths.push_back(p.path);
    }
    const NestingOrder order = order_of(subpaths);
    for (const Placed& p : design) {
        const std::uint32_t id = id_of[{p.nest, p.level}];
        Ids expected;
        if (p.nest < 0)
            expected = {id_of[{0, depth - 1}], id_of[{1, depth - 1}]};
        else if (p.level > 0)
            expected = {id_of[{p.nest, p.level - 1}]};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(order.inners_of[id], expected) << p.nest << " " << p.level;
    }
    EXPECT_LE(order.containment_tests, 2u * subpaths.size());
}

// Equal outlines are tested as one: stacked copies of a part wait for nothing among themselves,
// all of them wait for the square they lie in, and the copies of that square wait for its first.
TEST(NestingOrder, StackedCopiesAreDecidedOnce) {
    std::vector<Path> design;
    design.push_back(square(0, 0, 100));
    for (int i = 0; i < 300; ++i)
        design.push_back(square(10, 10, 5));
    design.push_back(square(0, 0, 100));
    const NestingOrder order = order_of(design);
    Ids copies;
    for (std::uint32_t id = 1; id <= 300; ++id) {
        copies.push_back(id);
        EXPECT_TRUE(order.inners_of[id].empty()) << id;
        EXPECT_EQ(order.outers_of[id], Ids{0}) << id;
    }
    EXPECT_EQ(order.inners_of[0], copies);
    EXPECT_EQ(order.inners_of[301], Ids{0});
    EXPECT_LE(order.containment_tests, 2u);
    EXPECT_LE(order.samplings, 2u);
}

// Boxes that are equal or only overlap still hold what their outlines hold.
TEST(NestingOrder, EqualAndOverlappingBoxesStillHoldWhatLiesInside) {
    struct Case {
        const char* name;
        std::vector<Path> subpaths;
        std::vector<Ids> inners_of;
    };
    const Case cases[] = {
        // A circle in a square of the same box: the circle first.
        {"circle_in_its_square", {square(0, 0, 100), circle(50, 50, 50)}, {{1}, {}}},
        // The same square drawn from another corner: the later one waits.
        {"same_square_drawn_apart",
         {square(0, 0, 100), geom::parse_path("M100,100 L0,100 L0,0 L100,0 Z")},
         {{1}, {}}},
        // Two overlapping squares over a small one in their overlap: it waits for both.
        {"small_square_in_an_overlap",
         {square(0, 0, 100), square(50, 50, 100), square(70, 70, 10)},
         {{2}, {2}, {}}},
        // An open outline holds nothing; a stroke inside a closed one waits for it.
        {"strokes",
         {geom::parse_path("M200,0 L300,0 L300,100 L200,100"), geom::parse_path("M240,40 L260,60"),
          square(0, 0, 100), geom::parse_path("M40,40 L60,60")},
         {{}, {}, {3}, {}}},
    };
    for (const Case& c : cases) {
        const NestingOrder order = order_of(c.subpaths);
        EXPECT_EQ(order.inners_of, c.inners_of) << c.name;
    }
}

} // namespace
} // namespace vantrel::planning
