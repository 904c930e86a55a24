/*
 * Builds and queries a 2-d tree over fixed points whose weights change. The constructor pairs each
 * point with its name, build splits those pairs in place so that every node owns one contiguous
 * range of slots, and the slot tables then map names to slots and back. set_weight and set_weights
 * keep each node's max_weight equal to the largest weight in its range, floored at 0, which is
 * what nearest prunes on. nearest and nearest_few walk the tree depth first with a fixed stack,
 * nearer child first, and skip boxes by squared distance.
 */
#include "planning/endpoint_index.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace vantrel::planning {

namespace {
constexpr std::uint32_t leaf_size = 8;
}

EndpointIndex::EndpointIndex(std::span<const geom::Point> points)
    : x_(points.size())
    , y_(points.size())
    , weight_(points.size(), 0.0)
    , point_at_slot_(points.size())
    , leaf_at_slot_(points.size())
    , slot_of_point_(points.size()) {
    if (points.empty())
        return;
    // Slots, names and node indices are all held as uint32_t; a larger input is refused with
    // length_error before anything is built.
    if (points.size() > std::numeric_limits<std::uint32_t>::max() / 2)
        throw std::length_error("too many points for an end point index");
    // The points are split where they lie together with their names: through the names alone
    // every comparison would fetch a point from anywhere in the input. Moved whole, they take
    // the same places the names took, comparison for comparison.
    std::vector<Placed> placed(points.size());
    for (std::uint32_t name = 0; name < points.size(); ++name)
        placed[name] = {points[name].x, points[name].y, name};
    Node root{};
    root.begin = 0;
    root.end = static_cast<std::uint32_t>(points.size());
    // A node is split only when it holds more than leaf_size points, so every leaf gets at least 4
    // and the tree has at most about n/2 nodes; reserving that keeps build from regrowing nodes_.
    nodes_.reserve(points.size() / 2 + 2);
    nodes_.push_back(root);
    build(placed, 0);
    // After build, placed is in tree order, so a point's position there is its slot and both
    // direction tables come from one pass.
    for (std::uint32_t slot = 0; slot < points.size(); ++slot) {
        x_[slot] = placed[slot].x, y_[slot] = placed[slot].y;
        point_at_slot_[slot] = placed[slot].name;
        slot_of_point_[placed[slot].name] = slot;
    }
}

// Splits the node's points at the median of its box's longer side until a leaf holds at most
// leaf_size; children of a node are adjacent, so the tree needs one index per node.
void EndpointIndex::build(std::span<Placed> placed, std::uint32_t at) {
    const std::uint32_t begin = nodes_[at].begin, end = nodes_[at].end;
    // Infinite starting bounds let the first point set all four; a node always has at least one
    // point, so no box stays infinite.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (std::uint32_t slot = begin; slot < end; ++slot) {
        const Placed& p = placed[slot];
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    nodes_[at].x0 = x0, nodes_[at].y0 = y0, nodes_[at].x1 = x1, nodes_[at].y1 = y1;
    // A leaf records itself against each of its slots so set_weight can start from the leaf
    // without a search.
    if (end - begin <= leaf_size) {
        for (std::uint32_t slot = begin; slot < end; ++slot)
            leaf_at_slot_[slot] = at;
        return;
    }
    // A square box, or a single repeated point, splits by x.
    const bool by_x = x1 - x0 >= y1 - y0;
    // Example: slots 0 to 9 give middle 4, so the left child gets 4 points and the right 5.
    const std::uint32_t middle = begin + (end - begin) / 2;
    // Only the middle element lands in sorted place; points equal to it on the split coordinate
    // may end up on either side.
    std::nth_element(
        placed.begin() + begin, placed.begin() + middle, placed.begin() + end,
        [&](const Placed& a, const Placed& b) { return by_x ? a.x < b.x : a.y < b.y; });
    // The two children are pushed side by side, so left + 1 is always the right child, and since
    // the root is node 0 no child index is 0, which is why left == 0 marks a leaf.
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    Node child{};
    child.parent = at;
    child.begin = begin, child.end = middle;
    nodes_.push_back(child);
    child.begin = middle, child.end = end;
    nodes_.push_back(child);
    nodes_[at].left = left;
    build(placed, left);
    build(placed, left + 1);
}

// The whole leaf is rescanned rather than compared with the new weight alone, because a lowered
// weight may have been the leaf's largest.
void EndpointIndex::set_weight(std::uint32_t point, double weight) {
    const std::uint32_t slot = slot_of_point_[point];
    weight_[slot] = weight;
    std::uint32_t at = leaf_at_slot_[slot];
    double largest = 0.0;
    for (std::uint32_t s = nodes_[at].begin; s < nodes_[at].end; ++s)
        largest = std::max(largest, weight_[s]);
    // Up to the root, stopping where the largest weight below stays as it was.
    while (nodes_[at].max_weight != largest) {
        nodes_[at].max_weight = largest;
        if (at == 0)
            break;
        at = nodes_[at].parent;
        const std::uint32_t left = nodes_[at].left;
        // The parent's largest comes from its two children, which are already current, without
        // rescanning its slots.
        largest = std::max(nodes_[left].max_weight, nodes_[left + 1].max_weight);
    }
}

void EndpointIndex::set_weights(std::span<const double> by_name) {
    if (by_name.size() != weight_.size())
        throw std::invalid_argument("a weight is needed for every point");
    for (std::size_t slot = 0; slot < weight_.size(); ++slot)
        weight_[slot] = by_name[point_at_slot_[slot]];
    // Children come after their parent: from the back, every node after those below it.
    for (std::size_t at = nodes_.size(); at-- > 0;) {
        Node& node = nodes_[at];
        double largest = 0.0;
        if (node.left == 0)
            for (std::uint32_t s = node.begin; s < node.end; ++s)
                largest = std::max(largest, weight_[s]);
        else
            largest = std::max(nodes_[node.left].max_weight, nodes_[node.left + 1].max_weight);
        node.max_weight = largest;
    }
}

std::optional<std::uint32_t> EndpointIndex::nearest(geom::Point centre, double min_weight) const {
    // The root's max_weight is the largest of all weights, so a root below min_weight means no
    // point qualifies and the walk is skipped.
    if (nodes_.empty() || nodes_[0].max_weight < min_weight)
        return std::nullopt;
    double best = std::numeric_limits<double>::infinity();
    std::uint32_t best_point = 0;
    bool found = false;
    const auto box_distance2 = [&](const Node& node) {
        const double dx = std::max({node.x0 - centre.x, 0.0, centre.x - node.x1});
        const double dy = std::max({node.y0 - centre.y, 0.0, centre.y - node.y1});
        return dx * dx + dy * dy;
    };
    // Each pop pushes at most two entries, so the stack grows by at most one per level, and
    // halving at most 2^31 points until leaves hold 8 gives about 28 levels.
    std::array<std::uint32_t, 64> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        // An equal distance may still hold a lower name.
        if (node.max_weight < min_weight || box_distance2(node) > best)
            continue;
        if (node.left == 0) {
            for (std::uint32_t slot = node.begin; slot < node.end; ++slot) {
                if (weight_[slot] < min_weight)
                    continue;
                const double px = x_[slot] - centre.x, py = y_[slot] - centre.y;
                const double d2 = px * px + py * py;
                const std::uint32_t point = point_at_slot_[slot];
                // Squared distances are compared directly; the name test makes the answer the same
                // whatever order the leaves are visited in.
                if (d2 < best || (d2 == best && point < best_point))
                    best = d2, best_point = point, found = true;
            }
            continue;
        }
        // The nearer child is taken first, so the other is mostly cut off by then.
        const std::uint32_t near = node.left, far = node.left + 1;
        // The far child is pushed first so the near child is popped and searched first.
        if (box_distance2(nodes_[near]) <= box_distance2(nodes_[far])) {
            stack[top++] = far;
            stack[top++] = near;
        } else {
            stack[top++] = near;
            stack[top++] = far;
        }
    }
    if (!found)
        return std::nullopt;
    return best_point;
}

void EndpointIndex::nearest_few(geom::Point centre, std::size_t count, std::uint32_t skip,
                                std::vector<std::uint32_t>& out) const {
    out.clear();
    if (nodes_.empty() || count == 0)
        return;
    // Kept sorted by distance, at most count long; a node no nearer than the farthest kept
    // cannot improve a full list.
    struct Found {
        double d2;
        std::uint32_t point;
    };
    std::array<Found, 64> best;
    // At most 64 points can be returned, whatever count asks for.
    const std::size_t most = std::min<std::size_t>(count, best.size());
    std::size_t size = 0;
    const auto box_distance2 = [&](const Node& node) {
        const double dx = std::max({node.x0 - centre.x, 0.0, centre.x - node.x1});
        const double dy = std::max({node.y0 - centre.y, 0.0, centre.y - node.y1});
        return dx * dx + dy * dy;
    };
    // The list is full and d2 does not beat its last, farthest entry; the negated comparison also
    // cuts off a NaN distance.
    const auto cut_off = [&](double d2) { return size == most && !(d2 < best[size - 1].d2); };
    std::array<std::uint32_t, 64> stack;
    std::size_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (cut_off(box_distance2(node)))
            continue;
        if (node.left == 0) {
            for (std::uint32_t slot = node.begin; slot < node.end; ++slot) {
                const std::uint32_t point = point_at_slot_[slot];
                const double px = x_[slot] - centre.x, py = y_[slot] - centre.y;
                const double d2 = px * px + py * py;
                // d2 == d2 is false only for NaN, so a point with an unusable coordinate is never
                // kept.
                if (point == skip || cut_off(d2) || !(d2 == d2))
                    continue;
                // When the list is full, the farthest entry is overwritten, which cut_off has
                // shown d2 beats. Example: most 3, kept {1, 4, 9}, new d2 2 gives at 2, shifts 4
                // over 9, stops at index 1 since 2 is not below 1, and leaves {1, 2, 4}.
                std::size_t at = size < most ? size++ : size - 1;
                for (; at > 0 && d2 < best[at - 1].d2; --at)
                    best[at] = best[at - 1];
                best[at] = {d2, point};
            }
            continue;
        }
        const std::uint32_t near = node.left, far = node.left + 1;
        if (box_distance2(nodes_[near]) <= box_distance2(nodes_[far])) {
            stack[top++] = far;
            stack[top++] = near;
        } else {
            stack[top++] = near;
            stack[top++] = far;
        }
    }
    // best is already sorted nearest first, so names are copied out in order.
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(best[i].point);
}

} // namespace vantrel::planning
