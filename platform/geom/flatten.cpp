/*
 * Turns paths into polylines. flatten_steps picks a chord count for each segment from a curvature
 * bound, and flatten_segment appends that many evenly spaced parameter samples. flatten walks a
 * path, opening a new run in Polylines at each Move, and feeds every drawn segment's points into
 * the one shared point vector. Polylines::length then sums the chord lengths within each run.
 */
#include "platform/geom/flatten.h"

#include <algorithm>
#include <cmath>

namespace vantrel::geom {

namespace {

// Maps a real chord count to an integer in [1, max_flatten_steps], rounding up: 9.2 gives 10 and
// 0.3 gives 1.
int steps_for(double n) {
    if (!(n >= 1.0))
        return 1; // also catches NaN
    return static_cast<int>(std::min(std::ceil(n), double(max_flatten_steps)));
}

// A zero, negative or NaN tolerance becomes 1e-9, which keeps the divisions below finite; at that
// tolerance large curves reach the step cap.
double safe_tolerance(double tolerance) {
    return tolerance > 0.0 ? tolerance : 1e-9;
}

} // namespace

int flatten_steps(const Segment& s, double tolerance) {
    const double tol = safe_tolerance(tolerance);
    // The case numbers follow the Segment variant's order: Move, Line, QuadraticBezier,
    // CubicBezier, Arc, Close.
    switch (s.index()) {
    case 0:
        return 0; // Move
    case 1:
    case 5:
        return 1; // Line, Close
    case 2: {
        // |B''| = 2 |P0 - 2 P1 + P2|; chord error <= |B''| / (8 n^2).
        const auto& q = std::get<QuadraticBezier>(s);
        const double dd = (q.start - q.control * 2 + q.end).length();
        // Solving dd / (4 n^2) <= tol for n: for example dd = 4 at tol 0.01 gives sqrt(100) = 10
        // chords.
        return steps_for(std::sqrt(dd / (4 * tol)));
    }
    case 3: {
        // |B''| <= 6 max(|P0 - 2 P1 + P2|, |P1 - 2 P2 + P3|).
        const auto& c = std::get<CubicBezier>(s);
        const double dd = std::max((c.start - c.control1 * 2 + c.control2).length(),
                                   (c.control1 - c.control2 * 2 + c.end).length());
        // Solving 6 dd / (8 n^2) <= tol for n.
        return steps_for(std::sqrt(0.75 * dd / tol));
    }
    case 4: {
        const auto& a = std::get<Arc>(s);
        // A degenerate arc is drawn as one chord to its end point.
        if (a.is_degenerate())
            return 1;
        // |P''(u)| <= the larger radius R; chord error <= R h^2 / 8 for a step h in u.
        const double r = std::max(a.rx(), a.ry());
        // delta is the arc's sweep in its parameter; n = |delta| / h, with h the largest step
        // meeting R h^2 / 8 <= tol.
        return steps_for(std::fabs(a.delta()) * std::sqrt(r / (8 * tol)));
    }
    }
    return 1;
}

void flatten_segment(const Segment& s, double tolerance, std::vector<Point>& out) {
    const int n = flatten_steps(s, tolerance);
    if (n == 0)
        return;
    // A single step means the end point alone, which is how Lines and Closes are emitted.
    if (n == 1) {
        out.push_back(end_point(s));
        return;
    }
    // Samples are taken at i / n for i < n, then the stored end point is pushed rather than
    // point(1), so the last point equals the segment's end exactly.
    const double inv = 1.0 / n;
    switch (s.index()) {
    case 2: {
        const auto& q = std::get<QuadraticBezier>(s);
        for (int i = 1; i < n; ++i)
            out.push_back(q.point(i * inv));
        out.push_back(q.end);
        return;
    }
    case 3: {
        const auto& c = std::get<CubicBezier>(s);
        for (int i = 1; i < n; ++i)
            out.push_back(c.point(i * inv));
        out.push_back(c.end);
        return;
    }
    case 4: {
        const auto& a = std::get<Arc>(s);
        for (int i = 1; i < n; ++i)
            out.push_back(a.point(i * inv));
        out.push_back(a.end());
        return;
    }
    }
    out.push_back(end_point(s));
}

void flatten(const Path& path, double tolerance, Polylines& out) {
    // Clearing keeps the vectors' capacity, so a reused Polylines does not reallocate for a path
    // of the same size.
    out.clear();
    bool open = false;
    for (const Segment& s : path) {
        // Every Move starts a new polyline at its point, even right after another Move, which
        // leaves a one-point polyline.
        if (const Move* m = std::get_if<Move>(&s)) {
            out.starts.push_back(out.points.size());
            out.points.push_back(m->end);
            open = true;
            continue;
        }
        // open stays true after a Close, so a drawing segment after Z with no Move continues the
        // same polyline.
        if (!open) {
            // Drawing before any Move: the polyline starts at the segment's start.
            out.starts.push_back(out.points.size());
            // When start_point has no value, the segment's end point opens the polyline instead.
            out.points.push_back(start_point(s).value_or(end_point(s)));
            open = true;
        }
        flatten_segment(s, tolerance, out.points);
    }
}

Polylines flatten(const Path& path, double tolerance) {
    Polylines p;
    flatten(path, tolerance, p);
    return p;
}

double Polylines::length() const {
    double sum = 0.0;
    // Starting at begin_of(i) + 1 sums only the chords inside each polyline; the jump from one
    // polyline's end to the next one's start is not counted.
    for (std::size_t i = 0; i < count(); ++i)
        for (std::size_t k = begin_of(i) + 1; k < end_of(i); ++k)
            sum += distance(points[k - 1], points[k]);
    return sum;
}

} // namespace vantrel::geom
