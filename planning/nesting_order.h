#pragma once
// Who must be cut before whom among a plan's subpaths, found without testing every pair that
// nested boxes offer. Equal outlines (same box, same segments) are taken as one: none lies
// inside another, and whatever holds one holds them all, so they are tested once. Outlines are
// visited from the smallest box up, and for each the candidates inside its box from the
// largest down; a candidate known to lie inside one already found inside needs no test of its
// own, for the order it must keep follows through the one around it. A nest of depth d so costs
// d tests, not d squared.
#include "planning/subpath_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::planning {

// inners_of[x], the ids to cut before x; outers_of[x], the ids waiting for x. Only the nearest
// holders are named; the order follows through them. Where two outlines lie inside each other
// (equal shapes drawn apart) only the later one is taken as the inner. Of equal outlines around
// something, the first waits for what lies inside and the others wait for the first.
struct NestingOrder {
    std::vector<std::vector<std::uint32_t>> inners_of, outers_of;
    bool any = false;
    // What finding them took: sampled tests made, and subpaths sampled.
    std::size_t containment_tests = 0, samplings = 0;
};
NestingOrder nesting_order(const SubpathSource& subpaths);

} // namespace vantrel::planning
