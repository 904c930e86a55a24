#pragma once
// Finds the boxes that lie inside a given box among many, without looking at every box that
// merely overlaps it: each box is a point (min x, min y, -max x, -max y) of a 4-d tree, and a
// box inside the query box is a point at or above the query's own point on all four axes.
#include "platform/geom/bbox.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

class BoxNestingIndex {
public:
    // A box is named by its index in boxes; empty boxes are left out.
    explicit BoxNestingIndex(std::span<const geom::BBox> boxes);

    // Appends to out the names of every box that outer contains (edges may touch), in no
    // particular order; outer's own name too when it is among them.
    void boxes_inside(const geom::BBox& outer, std::vector<std::uint32_t>& out) const;

    // The names of the non-empty boxes once each, boxes near each other mostly near each other
    // here: questions asked in this order find the tree's nodes in the cache.
    std::span<const std::uint32_t> names_in_tree_order() const { return names_; }

private:
    using Key = std::array<double, 4>;
    struct Node {
        Key low, high;            // per axis, the smallest and largest key below
        std::uint32_t begin, end; // slots below
        std::uint32_t left;       // first of two adjacent children; 0 for a leaf
    };
    static Key key_of(const geom::BBox& box) {
        return {box.min_x, box.min_y, -box.max_x, -box.max_y};
    }
    void build(std::span<const Key> by_name, std::uint32_t at, int depth);

    std::vector<Node> nodes_;
    std::vector<Key> keys_;            // by slot
    std::vector<std::uint32_t> names_; // by slot
};

} // namespace vantrel::planning
