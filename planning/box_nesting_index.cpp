#include "planning/box_nesting_index.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vantrel::planning {

namespace {
constexpr std::uint32_t leaf_size = 8;
}

BoxNestingIndex::BoxNestingIndex(std::span<const geom::BBox> boxes) {
    std::vector<Key> by_name(boxes.size());
    for (std::uint32_t name = 0; name < boxes.size(); ++name) {
        if (boxes[name].empty())
            continue;
        by_name[name] = key_of(boxes[name]);
        names_.push_back(name);
    }
    if (names_.empty())
        return;
    nodes_.reserve(names_.size() / 4 + 2);
    nodes_.push_back(Node{{}, {}, 0, static_cast<std::uint32_t>(names_.size()), 0});
    build(by_name, 0, 0);
    keys_.resize(names_.size());
    for (std::size_t slot = 0; slot < names_.size(); ++slot)
        keys_[slot] = by_name[names_[slot]];
}

// Splits at the median of one axis after the other until a leaf holds at most leaf_size;
// children of a node are adjacent, so the tree needs one index per node.
void BoxNestingIndex::build(std::span<const Key> by_name, std::uint32_t at, int depth) {
    const std::uint32_t begin = nodes_[at].begin, end = nodes_[at].end;
    Key low, high;
    low.fill(std::numeric_limits<double>::infinity());
    high.fill(-std::numeric_limits<double>::infinity());
    for (std::uint32_t slot = begin; slot < end; ++slot)
        for (std::size_t axis = 0; axis < 4; ++axis) {
            low[axis] = std::min(low[axis], by_name[names_[slot]][axis]);
            high[axis] = std::max(high[axis], by_name[names_[slot]][axis]);
        }
    nodes_[at].low = low, nodes_[at].high = high;
    if (end - begin <= leaf_size)
        return;
    const std::size_t axis = static_cast<std::size_t>(depth % 4);
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(
        names_.begin() + begin, names_.begin() + middle, names_.begin() + end,
        [&](std::uint32_t a, std::uint32_t b) { return by_name[a][axis] < by_name[b][axis]; });
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(Node{{}, {}, begin, middle, 0});
    nodes_.push_back(Node{{}, {}, middle, end, 0});
    nodes_[at].left = left;
    build(by_name, left, depth + 1);
    build(by_name, left + 1, depth + 1);
}

void BoxNestingIndex::boxes_inside(const geom::BBox& outer, std::vector<std::uint32_t>& out) const {
    if (nodes_.empty() || outer.empty())
        return;
    const Key q = key_of(outer);
    std::array<std::uint32_t, 128> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        bool some = true, all = true;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            some = some && node.high[axis] >= q[axis];
            all = all && node.low[axis] >= q[axis];
        }
        if (!some)
            continue;
        if (all) {
            out.insert(out.end(), names_.begin() + node.begin, names_.begin() + node.end);
            continue;
        }
        if (node.left == 0) {
            for (std::uint32_t slot = node.begin; slot < node.end; ++slot) {
                const Key& k = keys_[slot];
                if (k[0] >= q[0] && k[1] >= q[1] && k[2] >= q[2] && k[3] >= q[3])
                    out.push_back(names_[slot]);
            }
            continue;
        }
        stack[top++] = node.left;
        stack[top++] = node.left + 1;
    }
}

} // namespace vantrel::planning
