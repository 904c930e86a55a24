#include "planning/subpath_tour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace vantrel::planning {

std::vector<geom::Path> split_subpaths(std::span<const geom::Path> paths) {
    std::vector<geom::Path> out;
    for (const geom::Path& path : paths) {
        for (const geom::Path::Range r : path.subpath_ranges()) {
            if (r.begin == r.end)
                continue;
            geom::Path sub;
            sub.reserve(r.end - r.begin + 1);
            const geom::Segment& first = path[r.begin];
            // Segments before a path's first Move get a Move of their own, so the subpath
            // stays apart from whatever precedes it once reordered.
            if (const auto* m = std::get_if<geom::Move>(&first))
                sub.push_back(geom::Move{std::nullopt, m->end});
            else
                sub.push_back(geom::Move{std::nullopt, *geom::start_point(first)}).push_back(first);
            for (std::size_t i = r.begin + 1; i < r.end; ++i)
                sub.push_back(path[i]);
            out.push_back(std::move(sub));
        }
    }
    return out;
}

SubpathTour::SubpathTour(std::vector<geom::Path> subpaths, bool track_positions)
    : subpaths_(std::move(subpaths))
    , order_(subpaths_.size())
    , position_(subpaths_.size())
    , sx_(subpaths_.size())
    , sy_(subpaths_.size())
    , ex_(subpaths_.size())
    , ey_(subpaths_.size())
    , reversed_(subpaths_.size(), 0)
    , ever_crossed_(subpaths_.size(), 0)
    , link_(subpaths_.size(), 0.0)
    , track_positions_(track_positions) {
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::iota(position_.begin(), position_.end(), std::size_t{0});
    double scale = 1.0;
    for (std::size_t i = 0; i < subpaths_.size(); ++i) {
        const geom::Point s = *subpaths_[i].first_point(), e = *subpaths_[i].last_point();
        sx_[i] = s.x, sy_[i] = s.y, ex_[i] = e.x, ey_[i] = e.y;
        scale = std::max({scale, std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
    }
    epsilon_ = 1e-9 * scale;
    for (std::size_t i = 1; i < subpaths_.size(); ++i)
        refresh_link(i);
}

void SubpathTour::refresh_link(std::size_t position) {
    if (position > 0 && position < order_.size())
        link_[position] = travel_distance(end_at(position - 1), start_at(position));
}

std::optional<std::size_t> SubpathTour::first_improving(std::size_t j, std::size_t from,
                                                        std::size_t last) const {
    const std::size_t n = size();
    const double limit = -epsilon_;
    const std::size_t inner_end = std::min(last, n - 1) + 1;
    const double a1x = sx_[j], a1y = sy_[j];
    if (j == 0) {
        // No travel into the block: only the link after it changes.
        for (std::size_t k = std::max<std::size_t>(from, 1); k < inner_end; ++k)
            if (delta_distance(0, k) < limit)
                return k;
    } else {
        const double a0x = ex_[j - 1], a0y = ey_[j - 1];
        const double into_j = link_[j];
        // A block can only shorten travel when each new link is shorter than the two old ones
        // together: a test on squares that passes every block the exact sum would take and
        // turns most others away without a square root, four at a time. The slack is far
        // above rounding and far below epsilon.
        constexpr double slack = 1.0 + 1e-9;
        using Lanes = double __attribute__((vector_size(32)));
        Lanes link, sx, sy, ex, ey;
        std::size_t k = from;
        for (; k + 4 <= inner_end; k += 4) {
            std::memcpy(&link, link_.data() + k, sizeof link);
            std::memcpy(&sx, sx_.data() + k, sizeof sx);
            std::memcpy(&sy, sy_.data() + k, sizeof sy);
            std::memcpy(&ex, ex_.data() + k - 1, sizeof ex);
            std::memcpy(&ey, ey_.data() + k - 1, sizeof ey);
            const Lanes reach = link + into_j;
            const Lanes bound = reach * reach * slack;
            const Lanes d1x = sx - a1x, d1y = sy - a1y;
            const Lanes d2x = ex - a0x, d2y = ey - a0y;
            const auto may = (d1x * d1x + d1y * d1y <= bound) & (d2x * d2x + d2y * d2y <= bound);
            if (!(may[0] | may[1] | may[2] | may[3]))
                continue;
            for (std::size_t i = 0; i < 4; ++i)
                if (may[i] && delta_distance(j, k + i) < limit)
                    return k + i;
        }
        for (; k < inner_end; ++k)
            if (delta_distance(j, k) < limit)
                return k;
    }
    if (last >= n && from <= n && delta_distance(j, n) < limit)
        return n;
    return std::nullopt;
}

void SubpathTour::cross(std::size_t j, std::size_t k) {
    // Position j + i takes the subpath from k - 1 - i, run backwards: its start is the old end.
    for (std::size_t i = j, r = k - 1; i <= r && r < k; ++i, --r) {
        const double sxi = sx_[i], syi = sy_[i], exi = ex_[i], eyi = ey_[i];
        sx_[i] = ex_[r], sy_[i] = ey_[r], ex_[i] = sx_[r], ey_[i] = sy_[r];
        sx_[r] = exi, sy_[r] = eyi, ex_[r] = sxi, ey_[r] = syi;
        std::swap(order_[i], order_[r]);
        const char ri = reversed_[i];
        reversed_[i] = static_cast<char>(reversed_[r] ^ 1);
        reversed_[r] = static_cast<char>(ri ^ 1);
        ever_crossed_[i] = ever_crossed_[r] = 1;
        if (r == 0)
            break;
    }
    if (track_positions_)
        for (std::size_t p = j; p < k; ++p)
            position_[order_[p]] = p;
    // The links inside the block are the old ones backwards (the same pairs of points).
    if (k > j + 1)
        std::reverse(link_.begin() + static_cast<std::ptrdiff_t>(j + 1),
                     link_.begin() + static_cast<std::ptrdiff_t>(k));
    refresh_link(j);
    refresh_link(k);
}

void SubpathTour::exchange(std::size_t p, std::size_t q) {
    for (auto* v : {&sx_, &sy_, &ex_, &ey_})
        std::swap((*v)[p], (*v)[q]);
    std::swap(order_[p], order_[q]);
    std::swap(reversed_[p], reversed_[q]);
    std::swap(ever_crossed_[p], ever_crossed_[q]);
    position_[order_[p]] = p;
    position_[order_[q]] = q;
    for (const std::size_t at : {p, p + 1, q, q + 1})
        refresh_link(at);
}

geom::Path SubpathTour::build() const {
    geom::Path out;
    std::size_t count = 0;
    for (const geom::Path& p : subpaths_)
        count += p.size() + 1;
    out.reserve(count);
    for (std::size_t p = 0; p < order_.size(); ++p) {
        geom::Path sub = subpaths_[order_[p]];
        // A subpath once reversed keeps its close as an explicit line, also when reversed back.
        if (ever_crossed_[p])
            sub.make_closes_explicit();
        if (reversed_[p])
            sub = sub.reversed();
        out.append(sub);
    }
    return out;
}

} // namespace vantrel::planning
