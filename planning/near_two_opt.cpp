#include "planning/near_two_opt.h"

#include "planning/endpoint_index.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vantrel::planning {

EndNeighbours::EndNeighbours(std::span<const geom::Point> ends, std::size_t count,
                             std::span<const std::uint32_t> renamed) {
    if (!renamed.empty() && renamed.size() != ends.size())
        throw std::invalid_argument("a new name is needed for every end");
    if (ends.size() * count >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many ends for their neighbour lists");
    const EndpointIndex index(ends);
    // Every list is count long but where fewer ends exist; found in the tree's order, stored
    // by name.
    each_ = std::min(count, ends.empty() ? 0 : ends.size() - 1);
    near_.resize(ends.size() * each_);
    squared_.resize(ends.size() * each_);
    std::vector<std::uint32_t> found;
    for (const std::uint32_t name : index.names_in_tree_order()) {
        index.nearest_few(ends[name], count, name, found);
        const auto as_named = [&](std::uint32_t end) {
            return renamed.empty() ? end : renamed[end];
        };
        const std::size_t first = as_named(name) * each_;
        for (std::size_t i = 0; i < each_; ++i) {
            // Fewer only when some ends are not finite: the rest of the list repeats the last.
            const std::uint32_t q =
                i < found.size() ? found[i] : (found.empty() ? name : found.back());
            near_[first + i] = as_named(q);
            squared_[first + i] = squared_distance(ends[name], ends[q]);
        }
    }
}

} // namespace vantrel::planning
