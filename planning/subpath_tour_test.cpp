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

// The tour writes each run straight into the joined path; it must give what copying,
// making closes explicit, reversing and appending gave, for every kind of subpath.
TEST(AppendRun, AsMadeExplicitReversedAndAppended) {
    const char* subpaths[] = {
        "M0,0 L10,0 L10,5",
        "M0,0 L10,0 L10,10 Z",
        "M0,0 L10,0 L0,0 Z",
        "M0,0 L10,0 L10,10 Z L20,20",
        "M0,0 C5,5 10,5 10,0 Q5,-5 0,-2 Z",
        "M0,0 A5,5 0 0 1 10,0 A5,5 0 1 1 0,0 Z",
        "M3,3",
        "M0,0 L1,0 M5,5 L6,5 Z",
    };
    std::vector<geom::Segment> scratch;
    for (const char* d : subpaths)
        for (const bool before : {false, true})
            for (const bool crossed : {false, true})
                for (const bool reversed : {false, true}) {
                    const geom::Path sub = geom::parse_path(d);
                    geom::Path expected = before ? geom::parse_path("M-5,-5 L-1,-1") : geom::Path();
                    geom::Path built = expected;
                    geom::Path copy = sub;
                    if (crossed)
                        copy.make_closes_explicit();
                    if (reversed)
                        copy = copy.reversed();
                    expected.append(copy);
                    append_run(built, sub, crossed, reversed, scratch);
                    EXPECT_EQ(built, expected)
                        << d << (before ? " after a line" : "") << (crossed ? " crossed" : "")
                        << (reversed ? " reversed" : "");
                }
}

} // namespace
} // namespace vantrel::planning
