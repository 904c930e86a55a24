#pragma once
// A 2-d tree over fixed points, each with a weight that may change, for the near-point
// questions of the cut planner's 2-opt: which subpath ends lie close to a link end, where
// "close" is a radius or, for the weighted question, the point's own weight if larger. Every
// node keeps the largest weight below it, so a change of weight costs one walk to the root.
#include "platform/geom/point.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

class EndpointIndex {
public:
    EndpointIndex() = default;
    // Every point starts with weight 0; a point is named by its index in points.
    explicit EndpointIndex(std::span<const geom::Point> points);

    void set_weight(std::uint32_t point, double weight);
    // Every point's weight at once, by name: one sweep instead of a walk per point.
    void set_weights(std::span<const double> by_name);

    // The point nearest centre among those weighing at least min_weight (ties go to the
    // lowest name); nothing when none does.
    std::optional<std::uint32_t> nearest(geom::Point centre, double min_weight) const;

    // Up to count points nearest centre whatever their weight, nearest first, skip left out,
    // into out. Among points at the same distance any may be taken: where many ends share a
    // point the walk then stops once count of them are found, instead of visiting them all.
    void nearest_few(geom::Point centre, std::size_t count, std::uint32_t skip,
                     std::vector<std::uint32_t>& out) const;

    // Every point's name once, points near each other in space mostly near each other here:
    // questions asked in this order find the tree's nodes in the cache.
    std::span<const std::uint32_t> names_in_tree_order() const { return point_at_slot_; }

    // Calls visit(point) for every point p with |p - centre| <= reach, where reach is radius
    // or, when weighted, the larger of radius and p's weight, until visit answers false. The
    // test runs on squares with a relative slack of 1e-9, so a point that an exact distance
    // would keep is never missed; callers check what they get. False when visit stopped it.
    template <class Visit>
    bool for_each_near(geom::Point centre, double radius, bool weighted, Visit&& visit) const {
        if (nodes_.empty())
            return true;
        const double radius2 = radius * radius * slack;
        std::array<std::uint32_t, 64> stack;
        std::size_t top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[stack[--top]];
            const double dx = std::max({node.x0 - centre.x, 0.0, centre.x - node.x1});
            const double dy = std::max({node.y0 - centre.y, 0.0, centre.y - node.y1});
            const double reach2 =
                weighted ? std::max(radius2, node.max_weight * node.max_weight * slack) : radius2;
            if (!(dx * dx + dy * dy <= reach2))
                continue;
            if (node.left == 0) {
                for (std::uint32_t slot = node.begin; slot < node.end; ++slot) {
                    const double px = x_[slot] - centre.x, py = y_[slot] - centre.y;
                    const double w = weight_[slot];
                    const double limit2 = weighted ? std::max(radius2, w * w * slack) : radius2;
                    if (px * px + py * py <= limit2 && !visit(point_at_slot_[slot]))
                        return false;
                }
                continue;
            }
            stack[top++] = node.left;
            stack[top++] = node.left + 1;
        }
        return true;
    }

private:
    static constexpr double slack = 1.0 + 1e-9;
    struct Node {
        double x0, y0, x1, y1; // box of the points below
        double max_weight;
        std::uint32_t begin, end; // slots below
        std::uint32_t left;       // first of two adjacent children; 0 for a leaf
        std::uint32_t parent;
    };
    struct Placed {
        double x, y;
        std::uint32_t name;
    };
    void build(std::span<Placed> placed, std::uint32_t at);

    std::vector<Node> nodes_;
    // By slot (the tree's order of the points).
    std::vector<double> x_, y_, weight_;
    std::vector<std::uint32_t> point_at_slot_, leaf_at_slot_;
    std::vector<std::uint32_t> slot_of_point_;
};

} // namespace vantrel::planning
