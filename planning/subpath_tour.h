#pragma once
// The working order of the cut planner's 2-opt: a permutation of stable subpath ids with a
// reversed flag each, so reversing a block costs O(block) index swaps and the path is built
// once at the end. Everything the passes read is kept by position in flat arrays.
#include "platform/geom/path.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

// Euclidean distance as the planner measures every travel.
inline double travel_distance(geom::Point a, geom::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Splits every path into standalone subpaths (each led by a Move without start) in input
// order, dropping empty ones; the paths are taken as already in scene coordinates.
std::vector<geom::Path> split_subpaths(std::span<const geom::Path> paths);

class SubpathTour {
public:
    // subpaths: standalone, non-empty; their index is their id. position_of() is kept up to
    // date only with track_positions (reversals are cheaper without).
    explicit SubpathTour(std::vector<geom::Path> subpaths, bool track_positions = false);

    std::size_t size() const { return order_.size(); }
    std::size_t id_at(std::size_t position) const { return order_[position]; }
    std::size_t position_of(std::size_t id) const { return position_[id]; }
    std::span<const std::size_t> order() const { return order_; }
    const geom::Path& subpath(std::size_t id) const { return subpaths_[id]; }
    geom::Point start_at(std::size_t position) const { return {sx_[position], sy_[position]}; }
    geom::Point end_at(std::size_t position) const { return {ex_[position], ey_[position]}; }

    // Change of travel that reversing the block [j, k) would bring; negative is shorter.
    double delta_distance(std::size_t j, std::size_t k) const {
        // Same terms in the same order as the list form in CutPlanner::delta_distance.
        double delta = 0.0;
        if (k < size())
            delta += travel_distance(start_at(j), start_at(k)) - link_[k];
        if (j > 0)
            delta += travel_distance(end_at(j - 1), end_at(k - 1)) - link_[j];
        return delta;
    }
    // The first k in [from, last] whose block [j, k) shortens travel by more than epsilon().
    std::optional<std::size_t> first_improving(std::size_t j, std::size_t from,
                                               std::size_t last) const;
    // Reverses the block [j, k): each subpath's direction and the order of the block.
    void cross(std::size_t j, std::size_t k);
    // Exchanges the subpaths at two positions, keeping their directions.
    void exchange(std::size_t p, std::size_t q);

    // Sums below this are taken as no change (rounding noise would make equal orders swap
    // forever); scaled to the coordinates.
    double epsilon() const { return epsilon_; }

    // The subpaths in the working order and direction, joined with their travel moves.
    geom::Path build() const;

private:
    void refresh_link(std::size_t position);

    std::vector<geom::Path> subpaths_;
    std::vector<std::size_t> order_, position_;
    // By position: the subpath there as it runs now, whether it is reversed, whether it was
    // ever reversed (its close is then an explicit line), and the travel into it.
    std::vector<double> sx_, sy_, ex_, ey_;
    std::vector<char> reversed_, ever_crossed_;
    std::vector<double> link_;
    double epsilon_ = 1e-9;
    bool track_positions_;
};

// Blocks an order guard allows for a fixed j: every block [j, k) with k below the bound it
// answers. NoOrderGuard allows all.
struct NoOrderGuard {
    std::size_t first_constrained(const SubpathTour& tour, std::size_t) const {
        return tour.size() + 1;
    }
};

// First-improvement 2-opt passes until one makes no change: for each j and k = j + 1 .. size,
// a block [j, k) that shortens travel is reversed at once, later pairs seeing the new order.
// guard.first_constrained(tour, j) answers the smallest k whose block [j, k) it forbids (every
// larger block from j contains it), asked again after each reversal.
template <class Guard> void run_two_opt(SubpathTour& tour, const Guard& guard) {
    const std::size_t n = tour.size();
    bool improved = true;
    while (improved) {
        improved = false;
        for (std::size_t j = 0; j < n; ++j) {
            std::size_t bound = guard.first_constrained(tour, j);
            std::size_t from = j + 1;
            while (from < bound) {
                const auto k = tour.first_improving(j, from, bound - 1);
                if (!k)
                    break;
                tour.cross(j, *k);
                improved = true;
                bound = guard.first_constrained(tour, j);
                from = *k + 1;
            }
        }
    }
}

} // namespace vantrel::planning
