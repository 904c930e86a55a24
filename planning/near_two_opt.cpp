#include "planning/near_two_opt.h"

#include "planning/endpoint_index.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vantrel::planning {

EndNeighbours::EndNeighbours(std::span<const geom::Point> ends, std::size_t count,
                             std::span<const std::uint32_t> renamed)
    : first_(ends.size() + 1, 0) {
    if (!renamed.empty() && renamed.size() != ends.size())
        throw std::invalid_argument("a new name is needed for every end");
    if (ends.size() * count >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many ends for their neighbour lists");
    const EndpointIndex index(ends);
    // Every list is count long but where fewer ends exist; found in the tree's order, stored
    // by name.
    const std::size_t each = std::min(count, ends.empty() ? 0 : ends.size() - 1);
    near_.resize(ends.size() * each);
    for (std::uint32_t name = 0; name < ends.size(); ++name)
        first_[name + 1] = static_cast<std::uint32_t>((name + 1) * each);
    std::vector<std::uint32_t> found;
    for (const std::uint32_t name : index.names_in_tree_order()) {
        index.nearest_few(ends[name], count, name, found);
        const auto as_named = [&](std::uint32_t end) {
            return renamed.empty() ? end : renamed[end];
        };
        const auto list = near_.begin() + first_[as_named(name)];
        std::transform(found.begin(), found.end(), list, as_named);
        // Fewer only when some ends are not finite: the rest of the list repeats the last.
        for (std::size_t i = found.size(); i < each; ++i)
            list[static_cast<std::ptrdiff_t>(i)] = as_named(found.empty() ? name : found.back());
    }
}

} // namespace vantrel::planning
