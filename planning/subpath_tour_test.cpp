#include "planning/subpath_tour.h"
#include "platform/geom/path_data.h"

#include <gtest/gtest.h>

namespace vantrel::planning {
namespace {

// The planner's split keeps only subpaths that draw: a moveto alone, wherever it stands, would
// become a subpath of its own that the tour visits and the knife pokes.
TEST(SplitSubpaths, MovetosAloneAreLeftOut) {
    const geom::Path paths[] = {geom::parse_path("M5,5 M0,0 L10,0 M7,7"), geom::parse_path("M3,3"),
                                geom::parse_path("M0,0 L1,0 Z m0 0")};
    const std::vector<geom::Path> subs = split_subpaths(paths);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0], geom::parse_path("M0,0 L10,0"));
    EXPECT_EQ(subs[1], geom::parse_path("M0,0 L1,0 Z"));
}

} // namespace
} // namespace vantrel::planning
