#pragma once
// Polyline thinning for the cutting plotter: points nearer than a small distance to the chord
// between kept points are dropped. Douglas-Peucker worked with an explicit last-in-first-out
// work list instead of recursion, so a long run that splits one point at a time needs no stack.
#include "platform/geom/point.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

// Distance of a from the straight line through b and c, in the slope form. When b and c share
// their x (a vertical chord, or b equal to c) the answer is 9999999: such a chord keeps every
// interior point, and a closed loop (first equal to last) splits at its first interior point.
double point2LineDistance(geom::Point a, geom::Point b, geom::Point c);

class DouglasPeucker {
public:
    // Scene units (1/1000 inch): 0.0645 mm.
    static constexpr double THRESHOLD = 2.54;

    // A sub-list [first, last] of the input still to be thinned (indices, both inclusive).
    struct Part {
        std::size_t first;
        std::size_t last;
    };

    double threshold = THRESHOLD;
    // The kept points from the last to the first: read it backwards for path order. When it
    // holds at least two, qualify_list[1] is the kept point before the last one.
    std::vector<geom::Point> qualify_list;
    // The work list; empty again once run() returns.
    std::vector<Part> disqualify_list;

    // Thins points (whole numbers in scene units). Starts from an empty qualify_list, so one
    // instance serves batch after batch.
    void run(std::span<const geom::Point> points);

    // The same thinning read one kept point at a time, in path order: start() sets up the
    // walk, each next() gives the next kept point (nothing once all are given). Parts are split
    // leftmost first, so a point costs only the splits that lead to it and a long batch gives
    // its first points without being thinned whole. The points must stay put until next()
    // gives nothing; run() or another start() ends the walk. qualify_list is not filled.
    void start(std::span<const geom::Point> points);
    std::optional<geom::Point> next();

    // Memory the thinner keeps from batch to batch.
    std::size_t retained_bytes() const;

private:
    // Bounds of a block of points in two frames, (x, y) and (x + y, x - y): the search for the
    // farthest point skips every block that cannot beat the best found so far. This changes
    // no answer, only the cost: without it a zig-zag batch, which splits a point or two at a
    // time, rescans the whole rest of the batch at every split. The search starts at the
    // part's two ends and takes the nodes between bottom-up, so a split near an end costs a
    // few bounds, not two walks down the tree.
    struct Bounds {
        double min_x, max_x, min_y, max_y, min_u, max_u, min_v, max_v;
    };
    struct Farthest {
        std::size_t index;
        double distance;
        double offset = 0; // distance times the chord's norm, before the division
    };

    void thin(Part part);
    // Where a part of three or more points splits (its B starts there); nothing when it keeps
    // only its two ends.
    std::optional<std::size_t> split_index(Part part);
    void finish();
    // Forgets the bounds of the last batch; a batch builds its own once its searches need them.
    void begin_searches();
    void retain_reversed(Part part);
    void build_bounds();
    static Bounds merged(const Bounds& l, const Bounds& r) {
        return {std::min(l.min_x, r.min_x), std::max(l.max_x, r.max_x), std::min(l.min_y, r.min_y),
                std::max(l.max_y, r.max_y), std::min(l.min_u, r.min_u), std::max(l.max_u, r.max_u),
                std::min(l.min_v, r.min_v), std::max(l.max_v, r.max_v)};
    }
    // The box over blocks [first, first + 2^level).
    const Bounds& run_of_blocks(std::size_t level, std::size_t first) const {
        return level == 0 ? tree_[leaf_count_ + first] : table_[(level - 1) * blocks_ + first];
    }
    // The box over the whole blocks first to last.
    Bounds blocks_between(std::size_t first, std::size_t last) const;
    Farthest farthest(Part part) const;
    struct Chord;
    void search(std::size_t node, std::size_t node_first, std::size_t node_last, double bound,
                Part part, const Chord& chord, Farthest& best) const;
    // Points [first, last] against the best so far (an earlier index wins a tie).
    void scan(std::size_t first, std::size_t last, const Chord& chord, Farthest& best) const;
    bool may_beat(const Bounds& box, double bound, std::size_t box_first, const Chord& chord,
                  const Farthest& best) const;
    double exact_bound(const Bounds& box, const Chord& chord) const;
    double rotated_bound(const Bounds& box, const Chord& chord) const;

    // Storage for bounds that grows and is kept from batch to batch but never cleared: every
    // entry a batch reads is written for it first.
    class BoundsBuffer {
    public:
        Bounds* reserve(std::size_t count) {
            if (count > capacity_) {
                data_ = std::make_unique_for_overwrite<Bounds[]>(count);
                capacity_ = count;
            }
            return data_.get();
        }
        const Bounds& operator[](std::size_t i) const { return data_[i]; }
        std::size_t capacity() const { return capacity_; }

    private:
        std::unique_ptr<Bounds[]> data_;
        std::size_t capacity_ = 0;
    };

    std::span<const geom::Point> points_;
    // Points the current batch's searches read before its bounds were built.
    std::size_t scanned_ = 0;
    bool bounds_built_ = false;
    BoundsBuffer tree_;          // implicit binary tree over blocks, 2 * leaf_count_ nodes
    std::size_t leaf_count_ = 0; // 0: no bounds (a short batch, or not built yet)
    std::size_t blocks_ = 0;
    // table_[(level - 1) * blocks_ + i]: the box over blocks [i, i + 2^level), level >= 1.
    BoundsBuffer table_;
    std::size_t table_levels_ = 0;
    // Indices of kept points next() has yet to give, from pending_[pending_taken_].
    std::array<std::size_t, 2> pending_{};
    std::size_t pending_count_ = 0;
    std::size_t pending_taken_ = 0;
};

} // namespace vantrel::planning
