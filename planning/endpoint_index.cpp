#include "planning/endpoint_index.h"

#include <algorithm>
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
    if (points.size() > std::numeric_limits<std::uint32_t>::max() / 2)
        throw std::length_error("too many points for an end point index");
    std::iota(point_at_slot_.begin(), point_at_slot_.end(), std::uint32_t{0});
    Node root{};
    root.begin = 0;
    root.end = static_cast<std::uint32_t>(points.size());
    nodes_.reserve(points.size() / 2 + 2);
    nodes_.push_back(root);
    build(points, 0);
    for (std::uint32_t slot = 0; slot < points.size(); ++slot) {
        const geom::Point p = points[point_at_slot_[slot]];
        x_[slot] = p.x, y_[slot] = p.y;
        slot_of_point_[point_at_slot_[slot]] = slot;
    }
}

// Splits the node's points at the median of its box's longer side until a leaf holds at most
// leaf_size; children of a node are adjacent, so the tree needs one index per node.
void EndpointIndex::build(std::span<const geom::Point> points, std::uint32_t at) {
    const std::uint32_t begin = nodes_[at].begin, end = nodes_[at].end;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (std::uint32_t slot = begin; slot < end; ++slot) {
        const geom::Point p = points[point_at_slot_[slot]];
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    nodes_[at].x0 = x0, nodes_[at].y0 = y0, nodes_[at].x1 = x1, nodes_[at].y1 = y1;
    if (end - begin <= leaf_size) {
        for (std::uint32_t slot = begin; slot < end; ++slot)
            leaf_at_slot_[slot] = at;
        return;
    }
    const bool by_x = x1 - x0 >= y1 - y0;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(point_at_slot_.begin() + begin, point_at_slot_.begin() + middle,
                     point_at_slot_.begin() + end, [&](std::uint32_t a, std::uint32_t b) {
                         return by_x ? points[a].x < points[b].x : points[a].y < points[b].y;
                     });
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    Node child{};
    child.parent = at;
    child.begin = begin, child.end = middle;
    nodes_.push_back(child);
    child.begin = middle, child.end = end;
    nodes_.push_back(child);
    nodes_[at].left = left;
    build(points, left);
    build(points, left + 1);
}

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
        largest = std::max(nodes_[left].max_weight, nodes_[left + 1].max_weight);
    }
}

} // namespace vantrel::planning
