#pragma once
// The cut order that keeps every inner shape before the shapes around it (a part must not
// shift before its holes are cut) while staying near the order travel alone would choose: a
// greedy nearest-end tour over the subpaths whose inners are all cut already, then 2-opt
// passes that never reverse a block holding an inner and its outer.
#include "planning/nesting_order.h"
#include "planning/subpath_source.h"
#include "planning/subpath_tour.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

// From the first subpath free to go, always the nearest free end (ties to the lower id, a
// start before an end), where a subpath is free once everything it waits for is cut. A
// cycle of waits (none arises from real outlines) is broken at its lowest id.
std::vector<SubpathTour::Step> free_nearest_tour(std::span<const SubpathEnds> ends,
                                                 const NestingOrder& nesting);

// The 2-opt's guard: the block [j, k) is forbidden once some position m < k holds an outer
// whose inner sits in [j, m). It visits only the positions the tour marks as holding an
// outer, checks a bounded number of inners, and forbids what lies beyond instead of looking
// further, so a pass costs a bounded amount per position.
class NestingGuard {
public:
    explicit NestingGuard(const NestingOrder& nesting)
        : inners_of_(nesting.inners_of) {}
    // For a SubpathTour or a ChunkedTour.
    template <class Tour> std::size_t first_constrained(const Tour& tour, std::size_t j) const {
        const std::size_t n = tour.size();
        std::size_t checks = 0;
        // Only positions holding an outer can forbid anything; the tour marks them.
        for (std::size_t m = tour.next_marked(j); m < n; m = tour.next_marked(m + 1))
            for (const std::uint32_t inner : inners_of_[tour.id_at(m)]) {
                // Positions j .. m - 1 are checked: blocks ending before m stay allowed.
                if (++checks > guard_checks)
                    return m + 1;
                const std::size_t p = tour.position_of(inner);
                if (p >= j && p < m)
                    return m + 1;
            }
        return n + 1;
    }

private:
    // How far the guard looks ahead of a position, in inner ids checked.
    static constexpr std::size_t guard_checks = 4096;
    const std::vector<std::vector<std::uint32_t>>& inners_of_;
};

// The source's subpaths in that order, joined with their travel moves.
geom::Path inner_first_order(const SubpathSource& subpaths);

} // namespace vantrel::planning
