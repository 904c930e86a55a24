#pragma once
// A horizontal scanline swept over straight edges: it keeps the edges the line crosses
// ("actives") and moves its cursor through the sorted edge ends one event at a time, so that a
// sweep upward over many scanlines costs one pass over the events. It serves the hatch fill
// (where each scanline's actives pair up into rungs) and the planner's point-in-polygon test.
//
// Crossing rule: approached from below, an edge is crossed for lower y < scan <= upper y.
// A local-minimum vertex therefore gives no crossing at its own y and a local maximum two.
#include "platform/geom/point.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

// One straight edge as the sweep sees it; its derived values are fixed at construction.
class ScanEdge {
public:
    // object: what the edge stands for to the caller (an outline link id, or nothing).
    ScanEdge(geom::Point a, geom::Point b, std::optional<std::size_t> object = std::nullopt);

    geom::Point a() const { return a_; }
    geom::Point b() const { return b_; }
    // The end with the larger y, and the one with the smaller y (b when both y are equal).
    geom::Point upper() const { return upper_; }
    geom::Point lower() const { return lower_; }
    // +infinity for a vertical edge, like its y_intercept().
    double slope() const { return slope_; }
    double y_intercept() const { return y_intercept_; }
    std::optional<std::size_t> object() const { return object_; }
    // x of the edge at height y; a vertical edge answers its lower end's x.
    double intercept(double y) const;

    bool active = false;

private:
    geom::Point a_, b_, upper_, lower_;
    double slope_, y_intercept_;
    std::optional<std::size_t> object_;
};

class VectorMontonizer {
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    // The sweep is valid for low_value <= current() <= high_value; it starts at start.
    explicit VectorMontonizer(double low_value = -infinity, double high_value = infinity,
                              double start = -infinity);

    // Adds every edge whole, both of its events, whatever the valid range.
    void add_segments(std::span<const ScanEdge> edges);
    // Adds the edges between consecutive points (none from the last back to the first). Edges
    // wholly outside the valid range are skipped and events outside it are left out; an edge
    // that spans current() starts active.
    void add_cluster(std::span<const geom::Point> points);

    bool valid_range() const;
    // Moves the scanline up by delta, sorts the actives, and answers valid_range().
    bool next_intercept(double delta);
    // Moves the scanline to scan, toggling every edge whose event it passes.
    void scanline(double scan);
    void sort_clusters();
    void sort_actives();
    // x of edge e at height y (current() by default).
    double intercept(std::size_t e) const { return intercept(e, current_); }
    double intercept(std::size_t e, double y) const { return edges_[e].intercept(y); }

    // Even-odd rule with the boundary counted as inside; an odd last active is ignored.
    bool is_point_inside(double x, double y);

    // Back to the state right after construction and adding, keeping the sorted events, so a
    // structure built once answers later queries exactly as a fresh one would.
    void reset();
    // Empty again, as right after construction with the same range and start, its storage
    // kept: one structure serves one outline after another without allocating for each.
    void clear();

    double current() const { return current_; }
    // Edge ids currently crossed, in their sorted order after sort_actives().
    const std::vector<std::size_t>& actives() const { return actives_; }
    const ScanEdge& edge(std::size_t e) const { return edges_[e]; }

private:
    struct Event {
        double y;
        std::size_t edge;
    };

    void find_cluster_position();
    std::optional<std::size_t> increment_cluster();
    std::optional<std::size_t> decrement_cluster();
    void toggle(std::size_t e);
    std::size_t add_edge(ScanEdge edge);

    std::vector<ScanEdge> edges_;
    std::vector<Event> clusters_;
    std::vector<std::size_t> actives_;
    double start_;
    double current_;
    double valid_low_value_, valid_high_value_;
    // Signed: the placement starts one before the first event.
    std::ptrdiff_t cluster_range_index_ = 0;
    double cluster_low_value_ = infinity;
    double cluster_high_value_ = -infinity;
    bool dirty_cluster_sort_ = true;
    bool dirty_actives_sort_ = true;
    bool dirty_cluster_position_ = true;
    std::vector<std::size_t> initial_actives_;
};

} // namespace vantrel::planning
