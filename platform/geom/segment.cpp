/*
 * Free functions that work on any Segment by visiting the variant with a merged set of lambdas,
 * plus exact bounding boxes and numeric lengths for the two Bezier kinds. A quadratic's box adds
 * the one interior turning point per axis, found directly, while a cubic's box solves its per-axis
 * derivative quadratic with unit_roots. Bezier lengths pass the derivative to detail::curve_length
 * over t in [0, 1]. A Move is the special case in every dispatcher: zero length, a box at its end
 * alone, and an optional start that stays optional when transformed or reversed.
 */
#include "platform/geom/segment.h"

#include "platform/geom/curve_length.h"

#include <cmath>

namespace vantrel::geom {

namespace {

// Roots of a t^2 + b t + c in the open interval (0, 1); returns how many were stored.
int unit_roots(double a, double b, double c, double* out) {
    // out must have room for two values; n counts those stored so far.
    int n = 0;
    // Only strictly interior roots matter to the callers, because the start and end points are
    // already in the box.
    auto keep = [&](double t) {
        if (t > 0.0 && t < 1.0)
            out[n++] = t;
    };
    // With a zero the equation is linear, b t + c, with its single root at -c / b; if b is also
    // zero there is no root.
    if (a == 0.0) {
        if (b != 0.0)
            keep(-c / b);
        return n;
    }
    // A negative discriminant means the derivative never reaches zero in that axis, so there are
    // no turning points.
    const double disc = b * b - 4 * a * c;
    if (disc < 0.0)
        return 0;
    // Taking the sign of b makes b and the square root add instead of cancel, and the roots follow
    // as q / a and c / q. Example: a = 4, b = -4, c = 0.75 gives disc = 4 and q = 3, so the roots
    // are 0.75 and 0.25. With disc == 0 the same t is stored twice.
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    if (q != 0.0) {
        keep(q / a);
        keep(c / q);
    } else {
        keep(0.0); // b == 0 and c == 0: double root at 0, outside the open interval
    }
    return n;
}

} // namespace

// x'(t) is zero at t = (start - control) / (start - 2 control + end) in each axis. A zero
// denominator means the coordinate is monotone, with no interior extremum. Example: start (0,0),
// control (10,20), end (20,0) gives den.y = -40 and t = 0.5, so y = 10 is included, while den.x =
// 0 is skipped.
BBox QuadraticBezier::bbox() const {
    BBox b(start, end);
    const Point den = start - control * 2 + end;
    if (den.x != 0.0) {
        const double t = (start.x - control.x) / den.x;
        if (t > 0.0 && t < 1.0)
            b.include(point(t));
    }
    if (den.y != 0.0) {
        const double t = (start.y - control.y) / den.y;
        if (t > 0.0 && t < 1.0)
            b.include(point(t));
    }
    return b;
}

double QuadraticBezier::length(double error, int min_depth) const {
    return detail::curve_length([this](double t) { return derivative(t); }, 0.0, 1.0, error,
                                min_depth);
}

// The derivative in each axis is 3 (d0 s^2 + 2 d1 s t + d2 t^2); in powers of t this is (d0 - 2 d1
// + d2) t^2 + 2 (d1 - d0) t + d0. The factor 3 is dropped because it does not move the roots.
// Example: for the arch (0,0),(0,10),(10,10),(10,0) in y, d0 = 10, d1 = 0 and d2 = -10, so qa = 0,
// and the linear root is t = 0.5.
BBox CubicBezier::bbox() const {
    BBox b(start, end);
    const Point d0 = control1 - start, d1 = control2 - control1, d2 = end - control2;
    const Point qa = d0 - d1 * 2 + d2, qb = (d1 - d0) * 2;
    double roots[2];
    int n = unit_roots(qa.x, qb.x, d0.x, roots);
    for (int i = 0; i < n; ++i)
        b.include(point(roots[i]));
    n = unit_roots(qa.y, qb.y, d0.y, roots);
    for (int i = 0; i < n; ++i)
        b.include(point(roots[i]));
    return b;
}

double CubicBezier::length(double error, int min_depth) const {
    return detail::curve_length([this](double t) { return derivative(t); }, 0.0, 1.0, error,
                                min_depth);
}

namespace {
// Combines several lambdas into one visitor; a lambda taking a specific type wins over the generic
// auto one.
template <class... F> struct overloaded : F... { using F::operator()...; };
// Deduction guide so overloaded{...} can be built without naming the lambda types.
template <class... F> overloaded(F...) -> overloaded<F...>;
} // namespace

// A Move hands back its optional start unchanged; Arc exposes start() as a method rather than a
// field.
std::optional<Point> start_point(const Segment& s) {
    return std::visit(overloaded{[](const Move& m) { return m.start; },
                                 [](const Arc& a) -> std::optional<Point> { return a.start(); },
                                 [](const auto& g) -> std::optional<Point> { return g.start; }},
                      s);
}

// The generic branch covers Move as well, since a Move always has an end field.
Point end_point(const Segment& s) {
    return std::visit(
        overloaded{[](const Arc& a) { return a.end(); }, [](const auto& g) { return g.end; }}, s);
}

// A Move has no point(t), so it yields its end for every t.
Point point_at(const Segment& s, double t) {
    return std::visit(
        overloaded{[](const Move& m) { return m.end; }, [t](const auto& g) { return g.point(t); }},
        s);
}

// A Move's start is ignored, so its box is the single end point.
BBox bbox(const Segment& s) {
    return std::visit(overloaded{[](const Move& m) { return BBox(m.end, m.end); },
                                 [](const Line& l) { return BBox(l.start, l.end); },
                                 [](const Close& l) { return BBox(l.start, l.end); },
                                 [](const auto& g) { return g.bbox(); }},
                      s);
}

// Only the generic branch, which takes the Beziers and Arc, receives error and min_depth.
double length(const Segment& s, double error, int min_depth) {
    return std::visit(overloaded{[](const Move&) { return 0.0; },
                                 [](const Line& l) { return l.length(); },
                                 [](const Close& l) { return l.length(); },
                                 [&](const auto& g) { return g.length(error, min_depth); }},
                      s);
}

Segment transformed(const Segment& s, const Matrix& m) {
    return std::visit(
        overloaded{[&](const Move& v) -> Segment {
                       // The start is mapped only when present, so a path's first Move stays
                       // without one.
                       Move r{std::nullopt, m.apply(v.end)};
                       if (v.start)
                           r.start = m.apply(*v.start);
                       return r;
                   },
                   [&](const Line& v) -> Segment {
                       return Line{m.apply(v.start), m.apply(v.end)};
                   },
                   [&](const Close& v) -> Segment {
                       return Close{m.apply(v.start), m.apply(v.end)};
                   },
                   [&](const QuadraticBezier& v) -> Segment {
                       return QuadraticBezier{m.apply(v.start), m.apply(v.control), m.apply(v.end)};
                   },
                   [&](const CubicBezier& v) -> Segment {
                       return CubicBezier{m.apply(v.start), m.apply(v.control1),
                                          m.apply(v.control2), m.apply(v.end)};
                   },
                   [&](const Arc& v) -> Segment { return v.transformed(m); }},
        s);
}

// Reversing twice gives the original segment back; a cubic swaps its two controls as well as its
// ends.
Segment reversed(const Segment& s) {
    return std::visit(overloaded{[](const Move& v) -> Segment {
                                     if (!v.start)
                                         return v;
                                     return Move{v.end, *v.start};
                                 },
                                 [](const Line& v) -> Segment {
                                     return Line{v.end, v.start};
                                 },
                                 [](const Close& v) -> Segment {
                                     return Close{v.end, v.start};
                                 },
                                 [](const QuadraticBezier& v) -> Segment {
                                     return QuadraticBezier{v.end, v.control, v.start};
                                 },
                                 [](const CubicBezier& v) -> Segment {
                                     return CubicBezier{v.end, v.control2, v.control1, v.start};
                                 },
                                 [](const Arc& v) -> Segment { return v.reversed(); }},
                      s);
}

} // namespace vantrel::geom
