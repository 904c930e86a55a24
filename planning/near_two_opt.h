#pragma once
// 2-opt passes for large designs: each travel link tries only the blocks whose new link would
// join one of its ends to one of that end's few nearest ends, and only while that new link is
// shorter than the old one (a reversal that shortens travel makes one of its new links shorter
// than the old link it touches, and each of its two old links is tried). The tour comes out
// about as short as with every block tried, at a cost per pass that grows with the subpath
// count instead of its square.
#include "planning/chunked_tour.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

inline double squared_distance(geom::Point a, geom::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// The nearest few ends of every end, by name, nearest first, each with its squared distance:
// the ends do not move, and a pass asks for the distance to a near end far more often than
// for that end's place, so it need not fetch the end's point from anywhere in memory.
class EndNeighbours {
public:
    // renamed, when given: by end name, the name its list is kept under and it is given as in
    // the lists of others; the lists hold the same ends as without, only renamed.
    EndNeighbours(std::span<const geom::Point> ends, std::size_t count,
                  std::span<const std::uint32_t> renamed = {});
    std::span<const std::uint32_t> of(std::uint32_t name) const {
        return {near_.data() + name * each_, each_};
    }
    // squared_distance(point of name, point of of(name)[i]) at i.
    std::span<const double> squared_distances_of(std::uint32_t name) const {
        return {squared_.data() + name * each_, each_};
    }

private:
    // Every list is as long, so where one starts needs no table.
    std::size_t each_ = 0;
    std::vector<std::uint32_t> near_;
    std::vector<double> squared_;
};

// How many nearest ends each end is tried against.
inline constexpr std::size_t two_opt_neighbours = 10;

// Passes until one makes no change, at most max_passes: at each position p, of the blocks
// starting at p or ending just before it whose new link meets a near end of the link into p,
// the one shortening travel most that the guard allows is reversed, and p is tried again.
// guard.first_constrained(tour, j) answers the smallest k whose block [j, k) it forbids.
template <class Guard>
void run_near_two_opt(ChunkedTour& tour, const Guard& guard, const EndNeighbours& near,
                      std::size_t max_passes) {
    const std::size_t n = tour.size();
    if (n < 2)
        return;
    const double limit = -tour.epsilon();
    struct Block {
        double delta;
        std::size_t j, k;
    };
    std::vector<Block> blocks;
    const auto keep = [&](double delta, std::size_t j, std::size_t k) {
        if (delta < limit)
            blocks.push_back({delta, j, k});
    };
    const auto consider = [&](std::size_t j, std::size_t k) {
        if (j < k)
            keep(tour.delta_distance(j, k), j, k);
    };
    // The new link from the start at p goes to a start near it, which then begins the block
    // or follows it; from the end before p to an end near it, which ends the block or
    // precedes it.
    // The tour's own first and last point, which every position's blocks reach: kept here,
    // as finding them in the chunked order at every position costs more than the rest.
    geom::Point tour_start = tour.start_at(0), tour_end = tour.end_at(n - 1);
    const auto gather = [&](std::size_t p) {
        blocks.clear();
        const geom::Point before = tour.end_at(p - 1), at = tour.start_at(p);
        const double into = travel_distance(before, at);
        if (!(into > tour.epsilon() / 4))
            return;
        // Compared on squares, with a slack far above rounding: a near end an exact distance
        // would try is never left out.
        const double into2 = into * into * (1.0 + 1e-9);
        const std::uint32_t start = tour.start_name_at(p), end = tour.end_name_at(p - 1);
        const std::span<const std::uint32_t> near_start = near.of(start);
        const std::span<const double> start_squared = near.squared_distances_of(start);
        for (std::size_t i = 0; i < near_start.size(); ++i) {
            if (!(start_squared[i] < into2))
                break;
            const std::uint32_t q = near_start[i];
            const ChunkedTour::Place at = tour.place_of(q >> 1);
            if (at.reversed != ((q & 1u) != 0))
                continue; // q is the subpath's last point there
            if (at.position > p)
                consider(p, at.position);
            else
                consider(at.position, p);
        }
        const std::span<const std::uint32_t> near_end = near.of(end);
        const std::span<const double> end_squared = near.squared_distances_of(end);
        for (std::size_t i = 0; i < near_end.size(); ++i) {
            if (!(end_squared[i] < into2))
                break;
            const std::uint32_t q = near_end[i];
            const ChunkedTour::Place at = tour.place_of(q >> 1);
            if (at.reversed == ((q & 1u) != 0))
                continue; // q is the subpath's first point there
            if (at.position >= p)
                consider(p, at.position + 1);
            else
                consider(at.position + 1, p);
        }
        // The tour's own ends are free: the blocks reaching either of them.
        // As delta_distance(p, n) and delta_distance(0, p) reckon them, term for term.
        keep(travel_distance(before, tour_end) - travel_distance(before, at), p, n);
        keep(travel_distance(tour_start, at) - travel_distance(before, at), 0, p);
    };
    const auto shorter_first = [](const Block& a, const Block& b) {
        return a.delta < b.delta ||
               (a.delta == b.delta && (a.j < b.j || (a.j == b.j && a.k < b.k)));
    };
    bool improved = true;
    for (std::size_t pass = 0; improved && pass < max_passes; ++pass) {
        improved = false;
        for (std::size_t p = 1; p < n; ++p) {
            for (;;) {
                gather(p);
                std::sort(blocks.begin(), blocks.end(), shorter_first);
                const auto allowed =
                    std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) {
                        return b.k < guard.first_constrained(tour, b.j);
                    });
                if (allowed == blocks.end())
                    break;
                tour.cross(allowed->j, allowed->k);
                tour_start = tour.start_at(0), tour_end = tour.end_at(n - 1);
                improved = true;
            }
        }
    }
}

} // namespace vantrel::planning
