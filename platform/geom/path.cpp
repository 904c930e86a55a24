/*
 * Implements Path over a vector of Segment variants. Building calls each start at the current end
 * point, and measures and rewritten paths are derived from the segment list. A Move may carry a
 * start, the point the pen came from, and append, drop_lone_moves and reversed keep those starts
 * matching the segment before. Lengths, boxes, points and transforms come from segment.h's free
 * functions, applied one segment at a time; subpaths are found by scanning for Moves.
 */
#include "platform/geom/path.h"

#include <algorithm>

namespace vantrel::geom {

Point Path::current() const {
    return segments_.empty() ? Point{} : end_point(segments_.back());
}

Path& Path::move_to(Point p) {
    // The first Move of a path has no start; a later Move records where the pen was.
    Move m{std::nullopt, p};
    if (!segments_.empty())
        m.start = current();
    segments_.push_back(m);
    return *this;
}

Path& Path::line_to(Point p) {
    segments_.push_back(Line{current(), p});
    return *this;
}

Path& Path::quad_to(Point control, Point end) {
    segments_.push_back(QuadraticBezier{current(), control, end});
    return *this;
}

Path& Path::cubic_to(Point c1, Point c2, Point end) {
    segments_.push_back(CubicBezier{current(), c1, c2, end});
    return *this;
}

Path& Path::arc_to(double rx, double ry, double rotation_degrees, bool large_arc, bool sweep,
                   Point end) {
    segments_.push_back(Arc(current(), end, rx, ry, rotation_degrees, large_arc, sweep));
    return *this;
}

Path& Path::close() {
    // On an empty path the Close runs from the origin to the origin.
    const Point start = current_subpath_start().value_or(Point{});
    segments_.push_back(Close{current(), start});
    return *this;
}

std::optional<Point> Path::first_point() const {
    if (segments_.empty())
        return std::nullopt;
    return end_point(segments_.front());
}

std::optional<Point> Path::last_point() const {
    if (segments_.empty())
        return std::nullopt;
    return end_point(segments_.back());
}

std::optional<Point> Path::current_subpath_start() const {
    if (segments_.empty())
        return std::nullopt;
    // The newest Move opens the current subpath. With no Move at all, the subpath begins at the
    // first segment's start, or at its end when it has none.
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it)
        if (std::holds_alternative<Move>(*it))
            return std::get<Move>(*it).end;
    return start_point(segments_.front()).value_or(end_point(segments_.front()));
}

BBox Path::bbox() const {
    BBox b;
    for (const Segment& s : segments_)
        b.include(geom::bbox(s));
    return b;
}

BBox Path::bbox(const Matrix& m) const {
    BBox b;
    // Transforming first gives the tight box, because a rotated curve's extrema are not the mapped
    // extrema of the unrotated one.
    for (const Segment& s : segments_)
        b.include(geom::bbox(geom::transformed(s, m)));
    return b;
}

double Path::length(double error, int min_depth) const {
    double sum = 0.0;
    for (const Segment& s : segments_)
        sum += geom::length(s, error, min_depth);
    return sum;
}

std::vector<Point> Path::points_at_fractions(std::span<const double> fractions, double error,
                                             int min_depth) const {
    std::vector<Point> out;
    if (segments_.empty())
        return out;
    out.reserve(fractions.size());
    // cumulative[i]: drawn length up to the end of segment i.
    std::vector<double> cumulative(segments_.size());
    double total = 0.0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        total += geom::length(segments_[i], error, min_depth);
        cumulative[i] = total;
    }
    for (double fraction : fractions) {
        // Written as !(total > 0) so that a NaN total also lands here; a path that draws nothing
        // gives its first point for every fraction.
        if (!(total > 0.0)) {
            out.push_back(end_point(segments_.front()));
            continue;
        }
        // Take a Move, a Line of length 3 and a Line of length 1: cumulative is {0, 3, 4}.
        // Fraction 0.5 targets 2, lower_bound finds index 1, and t = 2 / 3 along the first Line.
        const double target = std::clamp(fraction, 0.0, 1.0) * total;
        // The first segment whose end reaches the target, skipping those that draw nothing.
        std::size_t i = static_cast<std::size_t>(
            std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
        const auto drawn_length = [&](std::size_t k) {
            return cumulative[k] - (k == 0 ? 0.0 : cumulative[k - 1]);
        };
        // Fraction 0 targets 0, which lower_bound matches at the Move (cumulative 0). This loop
        // steps on to the first Line, where t = 0.
        while (i < segments_.size() && !(drawn_length(i) > 0.0))
            ++i;
        if (i >= segments_.size()) {
            // Rounding put the target past the end: the end of the last drawn segment.
            i = segments_.size();
            // total > 0 guarantees that some segment draws, so i stays above zero.
            while (i > 0 && !(drawn_length(i - 1) > 0.0))
                --i;
            out.push_back(end_point(segments_[i - 1]));
            continue;
        }
        const double before = i == 0 ? 0.0 : cumulative[i - 1];
        const double t = std::clamp((target - before) / drawn_length(i), 0.0, 1.0);
        out.push_back(point_at(segments_[i], t));
    }
    return out;
}

std::optional<Point> Path::point_at_fraction(double fraction, double error, int min_depth) const {
    const double f[1] = {fraction};
    std::vector<Point> p = points_at_fractions(f, error, min_depth);
    if (p.empty())
        return std::nullopt;
    return p.front();
}

std::vector<Path> Path::subpaths() const {
    std::vector<Path> out;
    for (const Segment& s : segments_) {
        if (const Move* m = std::get_if<Move>(&s)) {
            out.emplace_back();
            out.back().segments_.push_back(Move{std::nullopt, m->end});
        } else {
            if (out.empty())
                out.emplace_back();
            out.back().segments_.push_back(s);
        }
    }
    return out;
}

std::vector<Path::Range> Path::subpath_ranges() const {
    std::vector<Range> out;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // A range opens at each Move, and at index 0 when the path starts without one; each range
        // ends where the next opens. For example, Line, Move, Line gives {0, 1} and {1, 3}.
        if (std::holds_alternative<Move>(segments_[i]) || out.empty()) {
            if (!out.empty())
                out.back().end = i;
            out.push_back({i, segments_.size()});
        }
    }
    return out;
}

bool Path::is_lone_move(std::span<const Segment> segments, std::size_t i) {
    return std::holds_alternative<Move>(segments[i]) &&
           (i + 1 == segments.size() || std::holds_alternative<Move>(segments[i + 1]));
}

bool Path::drop_lone_moves() {
    std::size_t i = 0;
    // When nothing needs dropping, this returns false before any copy is made; the segments before
    // the first lone Move are kept as they are.
    while (i < segments_.size() && !is_lone_move(segments_, i))
        ++i;
    if (i == segments_.size())
        return false;
    std::vector<Segment> kept(segments_.begin(),
                              segments_.begin() + static_cast<std::ptrdiff_t>(i));
    bool after_drop = false;
    for (; i < segments_.size(); ++i) {
        if (is_lone_move(segments_, i)) {
            after_drop = true;
            continue;
        }
        Segment s = segments_[i];
        Move* m = std::get_if<Move>(&s);
        // A Move that follows a dropped one takes its start from the last kept segment, so its
        // travel starts where the drawing actually ended.
        if (m && after_drop) {
            if (kept.empty())
                m->start.reset();
            else
                m->start = end_point(kept.back());
        }
        after_drop = false;
        kept.push_back(std::move(s));
    }
    segments_ = std::move(kept);
    return true;
}

Path& Path::append(const Path& other) {
    // Appending a path to itself goes through a copy, because pushing into segments_ while
    // iterating over it would invalidate the loop's iterators.
    if (&other == this) {
        const Path copy = other;
        return append(copy);
    }
    // Grow geometrically: an exact reserve per call makes a loop of appends quadratic.
    const std::size_t needed = segments_.size() + other.segments_.size();
    if (needed > segments_.capacity()) {
        segments_.reserve(std::max(needed, 2 * segments_.capacity()));
    }
    for (const Segment& s : other.segments_) {
        // Only start-less Moves are rewritten. A Move that already has a start, or a start-less
        // Move that arrives while this path is still empty, is copied as it is.
        if (const Move* m = std::get_if<Move>(&s); m && !m->start && !segments_.empty()) {
            segments_.push_back(Move{current(), m->end});
        } else {
            segments_.push_back(s);
        }
    }
    return *this;
}

Path& Path::make_closes_explicit() {
    std::vector<Segment> out;
    out.reserve(segments_.size());
    for (const Segment& s : segments_) {
        const Close* c = std::get_if<Close>(&s);
        // For example, Close{(5,0), (0,0)} becomes Line{(5,0), (0,0)} followed by Close{(0,0),
        // (0,0)}. A zero-length Close is copied unchanged.
        if (c && c->start != c->end) {
            out.push_back(Line{c->start, c->end});
            out.push_back(Close{c->end, c->end});
        } else {
            out.push_back(s);
        }
    }
    segments_ = std::move(out);
    return *this;
}

Path Path::reversed() const {
    // Working on a copy with explicit closes means every Close has zero length, so setting one
    // aside at a subpath's end loses no drawing.
    Path explicit_closes = *this;
    explicit_closes.make_closes_explicit();
    const std::vector<Segment>& segs = explicit_closes.segments_;
    Path out;
    out.segments_.reserve(segs.size() + 1);
    // Walk subpaths from the last to the first; [b, e) is one subpath's segment range.
    std::size_t e = segs.size();
    while (e > 0) {
        std::size_t b = e - 1;
        // b stops at the subpath's Move, or at 0 for segments before the first Move, which then
        // form a subpath with no Move.
        while (b > 0 && !std::holds_alternative<Move>(segs[b]))
            --b;
        // Drawn segments of [b, e), without the leading Move and without a trailing Close.
        std::size_t first = b, last = e;
        if (std::holds_alternative<Move>(segs[first]))
            ++first;
        bool closed = false;
        if (last > first && std::holds_alternative<Close>(segs[last - 1])) {
            closed = true;
            --last;
        }
        // The reversed subpath starts where the original one ended.
        const Point start_at = last > first ? end_point(segs[last - 1]) : end_point(segs[b]);
        out.move_to(start_at);
        // Drawn segments are pushed last first, each one reversed, so the output runs from
        // start_at back to the subpath's first point.
        for (std::size_t i = last; i > first; --i) {
            Segment r = geom::reversed(segs[i - 1]);
            // An inner Close (one that is not the subpath's last segment) reverses as a Line.
            if (const Close* c = std::get_if<Close>(&r))
                r = Line{c->start, c->end};
            out.segments_.push_back(r);
        }
        if (closed) {
            // The new Close sits at the reversed subpath's end and has zero length, like the one
            // set aside.
            const Point p = out.segments_.empty() ? start_at : end_point(out.segments_.back());
            out.segments_.push_back(Close{p, p});
        }
        e = b;
    }
    return out;
}

Path& Path::convert_arcs_to_cubics(double max_slice) {
    bool any = false;
    // A path without arcs is returned untouched, with no copy of its segments.
    for (const Segment& s : segments_)
        any = any || std::holds_alternative<Arc>(s);
    if (!any)
        return *this;
    std::vector<Segment> out;
    out.reserve(segments_.size() + 8);
    for (const Segment& s : segments_) {
        const Arc* a = std::get_if<Arc>(&s);
        if (!a) {
            out.push_back(s);
        } else if (a->is_degenerate()) {
            // A degenerate arc between equal points draws nothing and is dropped.
            if (a->start() != a->end())
                out.push_back(Line{a->start(), a->end()});
        } else {
            a->for_each_cubic([&](const CubicBezier& c) { out.push_back(c); }, max_slice);
        }
    }
    segments_ = std::move(out);
    return *this;
}

Path& Path::transform(const Matrix& m) {
    if (m.is_identity())
        return *this;
    for (Segment& s : segments_)
        s = geom::transformed(s, m);
    return *this;
}

Path Path::transformed(const Matrix& m) const {
    Path p = *this;
    p.transform(m);
    return p;
}

} // namespace vantrel::geom
