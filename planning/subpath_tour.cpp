#include "planning/subpath_tour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace vantrel::planning {

namespace {

// Blocks are reversed two links or four order entries at a time.
using DoubleLanes = double __attribute__((vector_size(16)));
using IdLanes = std::uint32_t __attribute__((vector_size(16)));
using DoubleLaneOrder = std::int64_t __attribute__((vector_size(16)));

template <class T> struct LanesOf;
template <> struct LanesOf<double> { using type = DoubleLanes; };
template <> struct LanesOf<std::uint32_t> { using type = IdLanes; };

template <class V, class T> V load(const T* at) {
    V v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
template <class V, class T> void store(T* at, V v) {
    std::memcpy(at, &v, sizeof v);
}
DoubleLanes backwards(DoubleLanes v) {
    return __builtin_shuffle(v, DoubleLaneOrder{1, 0});
}
IdLanes backwards(IdLanes v) {
    return __builtin_shuffle(v, IdLanes{3, 2, 1, 0});
}

// Reverses v[0, size), passing every moved value through mark.
template <class T, class Mark> void reverse_marked(T* v, std::size_t size, Mark mark) {
    using V = typename LanesOf<T>::type;
    constexpr std::size_t l = sizeof(V) / sizeof(T);
    std::size_t i = 0, r = size; // r: one past the back of what is left
    for (; r - i >= 2 * l; i += l, r -= l) {
        const V front = load<V>(v + i), back = load<V>(v + r - l);
        store(v + i, mark(backwards(back)));
        store(v + r - l, mark(backwards(front)));
    }
    for (; r - i >= 2; ++i, --r) {
        const T front = v[i];
        v[i] = mark(v[r - 1]);
        v[r - 1] = mark(front);
    }
    if (r - i == 1)
        v[i] = mark(v[i]);
}

} // namespace

std::vector<geom::Path> split_subpaths(std::span<const geom::Path> paths) {
    std::vector<geom::Path> out;
    for (const geom::Path& path : paths)
        for (const geom::Path::Range r : plannable_ranges(path))
            out.push_back(standalone_subpath(path, r));
    return out;
}

namespace {

// The move into a subpath starting at to: from where out ends, as Path::append gives it.
void lead_into(geom::Path& out, geom::Point to) {
    out.push_back(geom::Move{out.last_point(), to});
}

// s with a close of non-zero length as a line and a close of length zero.
template <class Push> void push_explicit(const geom::Segment& s, Push push) {
    const auto* c = std::get_if<geom::Close>(&s);
    if (c && c->start != c->end) {
        push(geom::Line{c->start, c->end});
        push(geom::Close{c->end, c->end});
    } else {
        push(s);
    }
}

} // namespace

void append_run(geom::Path& out, const geom::Path& sub, bool crossed, bool reversed,
                std::vector<geom::Segment>& scratch) {
    if (!reversed) {
        if (!crossed) {
            out.append(sub);
            return;
        }
        for (const geom::Segment& s : sub)
            push_explicit(s, [&](const geom::Segment& e) {
                const auto* m = std::get_if<geom::Move>(&e);
                if (m && !m->start)
                    lead_into(out, m->end);
                else
                    out.push_back(e);
            });
        return;
    }
    scratch.clear();
    bool standalone = true;
    for (std::size_t i = 0; i < sub.size(); ++i) {
        standalone = standalone && (i == 0 || !std::holds_alternative<geom::Move>(sub[i]));
        push_explicit(sub[i], [&](const geom::Segment& e) { scratch.push_back(e); });
    }
    if (!standalone || scratch.empty()) {
        // Not one subpath: the general reversal.
        geom::Path whole = sub;
        out.append(whole.make_closes_explicit().reversed());
        return;
    }
    // As Path::reversed on one subpath: its drawn segments backwards, its close kept last.
    std::size_t first = 0, last = scratch.size();
    if (std::holds_alternative<geom::Move>(scratch[first]))
        ++first;
    bool closed = false;
    if (last > first && std::holds_alternative<geom::Close>(scratch[last - 1])) {
        closed = true;
        --last;
    }
    lead_into(out, geom::end_point(last > first ? scratch[last - 1] : scratch[0]));
    for (std::size_t i = last; i > first; --i) {
        geom::Segment r = geom::reversed(scratch[i - 1]);
        // A close inside the subpath runs backwards as a line.
        if (const auto* c = std::get_if<geom::Close>(&r))
            r = geom::Line{c->start, c->end};
        out.push_back(r);
    }
    if (closed) {
        const geom::Point p = *out.last_point();
        out.push_back(geom::Close{p, p});
    }
}

EndPoints end_points_of(std::span<const SubpathEnds> ends) {
    EndPoints out;
    out.names.resize(2 * ends.size());
    double scale = 1.0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const geom::Point s = ends[i].first, e = ends[i].last;
        out.names[2 * i] = s, out.names[2 * i + 1] = e;
        scale = std::max({scale, std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
        out.finite = out.finite && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(e.x) &&
                     std::isfinite(e.y);
    }
    out.epsilon = 1e-9 * scale;
    return out;
}

std::vector<SubpathEnds> subpath_ends(std::span<const geom::Path> subpaths) {
    std::vector<SubpathEnds> out;
    out.reserve(subpaths.size());
    for (const geom::Path& sub : subpaths)
        out.push_back({*sub.first_point(), *sub.last_point()});
    return out;
}

SubpathTour::SubpathTour(std::vector<geom::Path> subpaths, bool track_positions)
    : SubpathTour(subpath_ends(subpaths), track_positions) {
    subpaths_ = std::move(subpaths);
}

SubpathTour::SubpathTour(std::span<const SubpathEnds> ends, bool track_positions)
    : order_(ends.size())
    , position_(ends.size())
    , link_(ends.size(), 0.0)
    , track_positions_(track_positions) {
    if (ends.size() > id_mask)
        throw std::length_error("too many subpaths to order");
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    std::iota(position_.begin(), position_.end(), std::uint32_t{0});
    EndPoints points = end_points_of(ends);
    ends_ = std::move(points.names);
    epsilon_ = points.epsilon;
    finite_ = points.finite;
    for (std::size_t i = 1; i < ends.size(); ++i)
        refresh_link(i);
}

void SubpathTour::refresh_link(std::size_t position) {
    const std::size_t n = order_.size();
    if (position > 0 && position < n)
        link_[position] = travel_distance(end_at(position - 1), start_at(position));
    if (!indexed_)
        return;
    // The ends on either side of the link weigh its length; the tour's own ends weigh 0.
    if (position == 0)
        index_.set_weight(start_point_name(0), 0.0);
    else if (position == n)
        index_.set_weight(end_point_name(n - 1), 0.0);
    else {
        index_.set_weight(end_point_name(position - 1), link_[position]);
        index_.set_weight(start_point_name(position), link_[position]);
    }
}

void SubpathTour::index_end_points() {
    if (indexed_ || !finite_)
        return;
    for (std::size_t p = 0; p < order_.size(); ++p)
        position_[id_at(p)] = static_cast<std::uint32_t>(p);
    index_ = EndpointIndex(ends_);
    track_positions_ = true;
    indexed_ = true;
    for (std::size_t p = 1; p < order_.size(); ++p)
        refresh_link(p);
}

std::optional<std::size_t> SubpathTour::first_improving(std::size_t j, std::size_t from,
                                                        std::size_t last) {
    // A reversal changes travel by at least minus twice the link into j (each new link is
    // at least an old one less that link), so after a link of length 0, as between stacked
    // copies, nothing can improve, and piles of ends at one point are not searched at all.
    if (j > 0 && 4 * link_[j] < epsilon_)
        return std::nullopt;
    // With no link into the block the index has nothing to go by.
    if (indexed_ && j > 0)
        return first_improving_indexed(j, from, last);
    return first_improving_scan(j, from, last);
}

std::optional<std::size_t> SubpathTour::first_improving_indexed(std::size_t j, std::size_t from,
                                                                std::size_t last) {
    const std::size_t n = size();
    const double limit = -epsilon_;
    // Reversing [j, k) trades the links into j and into k, of lengths r and w, for links from
    // the end before j (a0) to the end at k - 1 and from the start at j (a1) to the start at
    // k. That is shorter only if the start at k lies within r of a1, or the end at k - 1
    // within r of a0, or within w of a0 (else each new link is at least as long as an old
    // one). w is the weight of the end at k - 1; the test on k = size() is made apart.
    const std::size_t lo = std::max(from, j + 1), hi = std::min(last, n - 1);
    if (lo <= hi) {
        // Where ends crowd together (many at one point) trying every k is cheaper.
        const std::size_t most = (hi - lo + 1) / 16 + 32;
        candidates_.clear();
        const double r = link_[j];
        const auto near_a1 = [&](std::uint32_t point) {
            const std::size_t k = position_[point >> 1];
            if (point == start_point_name(k) && k >= lo && k <= hi)
                candidates_.push_back(static_cast<std::uint32_t>(k));
            return candidates_.size() <= most;
        };
        const auto near_a0 = [&](std::uint32_t point) {
            const std::size_t k = position_[point >> 1] + std::size_t{1};
            if (point == end_point_name(k - 1) && k >= lo && k <= hi)
                candidates_.push_back(static_cast<std::uint32_t>(k));
            return candidates_.size() <= most;
        };
        const bool few = index_.for_each_near(start_at(j), r, false, near_a1) &&
                         index_.for_each_near(end_at(j - 1), r, true, near_a0);
        if (!few)
            return first_improving_scan(j, from, last);
        std::sort(candidates_.begin(), candidates_.end());
        const auto unique_end = std::unique(candidates_.begin(), candidates_.end());
        for (auto it = candidates_.begin(); it != unique_end; ++it)
            if (delta_distance(j, *it) < limit)
                return *it;
    }
    if (last >= n && from <= n && delta_distance(j, n) < limit)
        return n;
    return std::nullopt;
}

std::optional<std::size_t> SubpathTour::first_improving_scan(std::size_t j, std::size_t from,
                                                             std::size_t last) const {
    const std::size_t n = size();
    const double limit = -epsilon_;
    const std::size_t inner_end = std::min(last, n - 1) + 1;
    const geom::Point a1 = start_at(j);
    if (j == 0) {
        // No travel into the block: only the link after it changes.
        for (std::size_t k = std::max<std::size_t>(from, 1); k < inner_end; ++k)
            if (delta_distance(0, k) < limit)
                return k;
    } else {
        const geom::Point a0 = end_at(j - 1);
        const double into_j = link_[j];
        // A block can only shorten travel when the new links together are shorter than the
        // two old ones, and then so is the root of their summed squares: a test on squares
        // that passes every block the exact sum would take and turns most others away
        // without a square root. The slack is far above rounding and far below epsilon.
        constexpr double slack = 1.0 + 1e-9;
        for (std::size_t k = from; k < inner_end; ++k) {
            const geom::Point s = start_at(k), e = end_at(k - 1);
            const double reach = link_[k] + into_j;
            const double d1x = s.x - a1.x, d1y = s.y - a1.y, d2x = e.x - a0.x, d2y = e.y - a0.y;
            if (d1x * d1x + d1y * d1y + (d2x * d2x + d2y * d2y) <= reach * reach * slack &&
                delta_distance(j, k) < limit)
                return k;
        }
    }
    if (last >= n && from <= n && delta_distance(j, n) < limit)
        return n;
    return std::nullopt;
}

void SubpathTour::cross(std::size_t j, std::size_t k) {
    // Position j + i takes the subpath from k - 1 - i, run backwards: its start is the old end.
    const std::size_t size = k - j;
    reverse_marked(order_.data() + j, size,
                   [](auto entry) { return (entry ^ reversed_flag) | crossed_flag; });
    if (track_positions_)
        for (std::size_t p = j; p < k; ++p)
            position_[order_[p] & id_mask] = static_cast<std::uint32_t>(p);
    // The links inside the block are the old ones backwards (the same pairs of points).
    if (size > 1)
        reverse_marked(link_.data() + j + 1, size - 1, [](auto link) { return link; });
    refresh_link(j);
    refresh_link(k);
}

void SubpathTour::arrange(std::span<const Step> steps) {
    if (steps.size() != order_.size())
        throw std::invalid_argument("an arrangement must name every subpath once");
    for (std::size_t p = 0; p < steps.size(); ++p) {
        // A subpath run backwards closes with an explicit line, as after a reversal.
        order_[p] = steps[p].id | (steps[p].reversed ? reversed_flag | crossed_flag : 0u) |
                    (steps[p].crossed ? crossed_flag : 0u);
        position_[steps[p].id] = static_cast<std::uint32_t>(p);
    }
    for (std::size_t p = 0; p <= order_.size(); ++p)
        refresh_link(p);
}

geom::Path SubpathTour::build() const {
    std::size_t count = 0;
    for (const geom::Path& p : subpaths_)
        count += p.size() + 1;
    return build(HeldSubpaths(subpaths_), count);
}

geom::Path SubpathTour::build(const SubpathSource& source, std::size_t segment_count) const {
    geom::Path out;
    out.reserve(segment_count);
    geom::Path sub;
    std::vector<geom::Segment> scratch;
    // The source is read in the tour's order, all over memory: what comes a few subpaths
    // later is fetched meanwhile, where it is kept first and its segments after.
    constexpr std::size_t ahead = 8;
    const std::size_t n = order_.size();
    for (std::size_t p = 0; p < n; ++p) {
        if (p + 2 * ahead < n)
            source.prefetch(order_[p + 2 * ahead] & id_mask, false);
        if (p + ahead < n)
            source.prefetch(order_[p + ahead] & id_mask, true);
        const std::uint32_t entry = order_[p];
        source.subpath_into(entry & id_mask, sub);
        // A subpath once reversed keeps its close as an explicit line, also when reversed back.
        append_run(out, sub, (entry & crossed_flag) != 0, (entry & reversed_flag) != 0, scratch);
    }
    return out;
}

} // namespace vantrel::planning
