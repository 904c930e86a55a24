#pragma once
// Polyline thinning for the cutting plotter: points nearer than a small distance to the chord
// between kept points are dropped. Douglas-Peucker worked with an explicit last-in-first-out
// work list instead of recursion, so a long run that splits one point at a time needs no stack.
#include "platform/geom/point.h"

#include <array>
#include <cstddef>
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
    };

    void thin(Part part);
    // Where a part of three or more points splits (its B starts there); nothing when it keeps
    // only its two ends.
    std::optional<std::size_t> split_index(Part part) const;
    void finish();
    void retain_reversed(Part part);
    void build_bounds();
    static Bounds merged(const Bounds& a, const Bounds& b);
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

    std::span<const geom::Point> points_;
    std::vector<Bounds> tree_; // implicit binary tree over blocks; empty for short inputs
    std::size_t leaf_count_ = 0;
    // table_[level * blocks + i]: the box over blocks [i, i + 2^level).
    std::vector<Bounds> table_;
    std::size_t table_levels_ = 0;
    // Indices of kept points next() has yet to give, from pending_[pending_taken_].
    std::array<std::size_t, 2> pending_{};
    std::size_t pending_count_ = 0;
    std::size_t pending_taken_ = 0;
};

} // namespace vantrel::planning
