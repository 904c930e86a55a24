#include "planning/box_nesting_index.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace vantrel::planning {
namespace {

// Against every box tried by hand: boxes of every size, many sharing edges, some empty.
TEST(BoxNestingIndex, FindsExactlyTheBoxesInside) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> corner(0, 40), side(0, 30);
    std::vector<geom::BBox> boxes(3000);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i % 97 == 0)
            continue; // an empty box: never found, never finds
        const double x = corner(rng) * 10.0, y = corner(rng) * 10.0;
        boxes[i] = geom::BBox(x, y, x + side(rng) * 10.0, y + side(rng) * 10.0);
    }
    const BoxNestingIndex index(boxes);
    for (std::size_t outer = 0; outer < boxes.size(); outer += 7) {
        std::vector<std::uint32_t> found;
        index.boxes_inside(boxes[outer], found);
        std::sort(found.begin(), found.end());
        std::vector<std::uint32_t> expected;
        for (std::uint32_t inner = 0; inner < boxes.size(); ++inner)
            if (!boxes[outer].empty() && boxes[outer].contains(boxes[inner]))
                expected.push_back(inner);
        EXPECT_EQ(found, expected) << outer;
    }
}

} // namespace
} // namespace vantrel::planning
