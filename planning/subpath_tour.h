#pragma once
// The working order of the cut planner's 2-opt: a permutation of stable subpath ids with a
// reversed flag each, so reversing a block costs O(block) index swaps and the path is built
// once at the end. A reversal moves only the packed order entries and the travel links; the
// ends' points stay where they are, looked up by name. Once most links are short, an index
// of the subpath ends names the few blocks worth trying.
#include "planning/endpoint_index.h"
#include "planning/subpath_source.h"
#include "platform/geom/path.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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

// A subpath's first and last point.
struct SubpathEnds {
    geom::Point first, last;
};
std::vector<SubpathEnds> subpath_ends(std::span<const geom::Path> subpaths);

// Appends a standalone subpath to out as a tour runs it: with every close of non-zero length
// made an explicit line when it was ever crossed, and backwards when reversed; the same as
// out.append(sub) after sub.make_closes_explicit() and sub = sub.reversed(), without the
// copies those make. scratch is working room the caller keeps between calls.
void append_run(geom::Path& out, const geom::Path& sub, bool crossed, bool reversed,
                std::vector<geom::Segment>& scratch);

// Every subpath's two ends by name (2 * id its first, 2 * id + 1 its last), the tolerance below
// which two travels count as equal (scaled to the largest coordinate), and whether every end is
// finite: what each tour over the ends starts from.
struct EndPoints {
    std::vector<geom::Point> names;
    double epsilon = 1e-9;
    bool finite = true;
};
EndPoints end_points_of(std::span<const SubpathEnds> ends);

class SubpathTour {
public:
    // subpaths: standalone, non-empty; their index is their id. position_of() is kept up to
    // date only with track_positions (reversals are cheaper without).
    explicit SubpathTour(std::vector<geom::Path> subpaths, bool track_positions = false);
    // From the subpaths' ends alone; the path is then built from a source of the subpaths.
    explicit SubpathTour(std::span<const SubpathEnds> ends, bool track_positions = false);

    std::size_t size() const { return order_.size(); }
    std::size_t id_at(std::size_t position) const { return order_[position] & id_mask; }
    std::size_t position_of(std::size_t id) const { return position_[id]; }
    geom::Point start_at(std::size_t position) const { return ends_[start_point_name(position)]; }
    geom::Point end_at(std::size_t position) const { return ends_[end_point_name(position)]; }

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
    std::optional<std::size_t> first_improving(std::size_t j, std::size_t from, std::size_t last);
    // From now on first_improving asks an index of the subpath ends for the few k that can
    // shorten travel instead of trying every one; the answers stay the same. It pays once
    // most travel links are short, as after a first pass; the positions are kept from then on.
    void index_end_points();
    // Reverses the block [j, k): each subpath's direction and the order of the block.
    void cross(std::size_t j, std::size_t k);
    // Takes a whole new order: every id once, each run forwards or backwards; crossed: it
    // was reversed on the way there, even if it now runs forwards again.
    struct Step {
        std::uint32_t id;
        bool reversed;
        bool crossed = false;
    };
    void arrange(std::span<const Step> steps);

    // Sums below this are taken as no change (rounding noise would make equal orders swap
    // forever); scaled to the coordinates.
    double epsilon() const { return epsilon_; }

    // The subpaths in the working order and direction, joined with their travel moves: those
    // the tour was made with, or those of a source (segment_count: what to reserve).
    geom::Path build() const;
    geom::Path build(const SubpathSource& source, std::size_t segment_count = 0) const;

private:
    // An order entry is the id with two flags: the subpath there runs reversed, and it was
    // ever reversed (its close is then an explicit line).
    static constexpr std::uint32_t reversed_flag = 1u << 31, crossed_flag = 1u << 30,
                                   id_mask = crossed_flag - 1;

    std::optional<std::size_t> first_improving_scan(std::size_t j, std::size_t from,
                                                    std::size_t last) const;
    std::optional<std::size_t> first_improving_indexed(std::size_t j, std::size_t from,
                                                       std::size_t last);
    void refresh_link(std::size_t position);
    // The two ends of subpath id are named 2 id (its first point) and 2 id + 1.
    std::uint32_t start_point_name(std::size_t position) const {
        const std::uint32_t entry = order_[position];
        return 2 * (entry & id_mask) + (entry >> 31);
    }
    std::uint32_t end_point_name(std::size_t position) const {
        return start_point_name(position) ^ 1;
    }

    std::vector<geom::Path> subpaths_;
    std::vector<std::uint32_t> order_, position_;
    // By end name: the ends' points. By position: the travel into the subpath there.
    std::vector<geom::Point> ends_;
    std::vector<double> link_;
    double epsilon_ = 1e-9;
    bool track_positions_;
    bool finite_ = true;
    // Once indexed: every end's weight is the length of the link touching it.
    bool indexed_ = false;
    EndpointIndex index_;
    std::vector<std::uint32_t> candidates_;
};

// Blocks an order guard allows for a fixed j: every block [j, k) with k below the bound it
// answers. NoOrderGuard allows all.
struct NoOrderGuard {
    template <class Tour> std::size_t first_constrained(const Tour& tour, std::size_t) const {
        return tour.size() + 1;
    }
};

// First-improvement 2-opt passes until one makes no change: for each j and k = j + 1 .. size,
// a block [j, k) that shortens travel is reversed at once, later pairs seeing the new order.
// guard.first_constrained(tour, j) answers the smallest k whose block [j, k) it forbids (every
// larger block from j contains it), asked again after each reversal. The first pass tries
// every block (its links are long, as the input came); later ones ask the index.
template <class Guard> void run_two_opt(SubpathTour& tour, const Guard& guard) {
    const std::size_t n = tour.size();
    bool improved = true;
    for (bool first_pass = true; improved; first_pass = false) {
        if (!first_pass)
            tour.index_end_points();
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
