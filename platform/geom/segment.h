#pragma once
// Path segments. Every drawn segment has a start and an end point; a Move has an end and an
// optional start (a path's first Move has none; a later one starts where the previous segment
// ended). A Close draws the line from its start back to its subpath's first point (its end).
// The parameter t of point(t) runs from 0 (start) to 1 (end) in each segment's own
// parametrisation (not arc length).
//
// Length arguments: error is the tolerance at which adaptive subdivision stops (the change
// between one level of subdivision and the next, per piece), min_depth the number of halvings
// always made. Straight segments and circular arcs are exact.
#include "platform/geom/arc.h"
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/geom/point.h"

#include <optional>
#include <variant>

namespace vantrel::geom {

inline constexpr double default_length_error = 1e-12;
inline constexpr int default_length_min_depth = 5;

struct Move {
    std::optional<Point> start;
    Point end;
    constexpr bool operator==(const Move&) const = default;
};

struct Line {
    Point start, end;
    constexpr Point point(double t) const { return lerp(start, end, t); }
    double length() const { return distance(start, end); }
    constexpr bool operator==(const Line&) const = default;
};

struct Close {
    Point start, end;
    constexpr Point point(double t) const { return lerp(start, end, t); }
    double length() const { return distance(start, end); }
    constexpr bool operator==(const Close&) const = default;
};

struct QuadraticBezier {
    Point start, control, end;

    constexpr Point point(double t) const {
        if (t == 1.0)
            return end;
        const double s = 1 - t;
        return start * (s * s) + control * (2 * s * t) + end * (t * t);
    }
    constexpr Point derivative(double t) const {
        return (control - start) * (2 * (1 - t)) + (end - control) * (2 * t);
    }
    BBox bbox() const;
    double length(double error = default_length_error,
                  int min_depth = default_length_min_depth) const;
    constexpr bool operator==(const QuadraticBezier&) const = default;
};

struct CubicBezier {
    Point start, control1, control2, end;

    constexpr Point point(double t) const {
        if (t == 1.0)
            return end;
        const double s = 1 - t;
        return start * (s * s * s) + control1 * (3 * s * s * t) + control2 * (3 * s * t * t) +
               end * (t * t * t);
    }
    constexpr Point derivative(double t) const {
        const double s = 1 - t;
        return (control1 - start) * (3 * s * s) + (control2 - control1) * (6 * s * t) +
               (end - control2) * (3 * t * t);
    }
    // Exact bounds: the ends and the points where x or y turns (roots of the derivative).
    BBox bbox() const;
    // Adaptive Gauss-Legendre quadrature of |B'(t)|, halving each piece until two levels
    // agree within error (or to within rounding) and at least min_depth halvings are made.
    double length(double error = default_length_error,
                  int min_depth = default_length_min_depth) const;
    constexpr bool operator==(const CubicBezier&) const = default;
};

using Segment = std::variant<Move, Line, QuadraticBezier, CubicBezier, Arc, Close>;

// Start point; nothing for a Move without start.
std::optional<Point> start_point(const Segment& s);
Point end_point(const Segment& s);
// point(t) of the segment; a Move gives its end.
Point point_at(const Segment& s, double t);
// Every segment but a Move draws.
inline bool is_drawn(const Segment& s) {
    return !std::holds_alternative<Move>(s);
}
// Bounds of what the segment covers: a Move is its end point.
BBox bbox(const Segment& s);
// Drawn length; a Move is 0.
double length(const Segment& s, double error = default_length_error,
              int min_depth = default_length_min_depth);
// The segment under a matrix (all points mapped; arcs exactly).
Segment transformed(const Segment& s, const Matrix& m);
// The segment run backwards. A Move keeps its form (its end becomes its start when it had
// one); Path::reversed() is what rebuilds moves properly.
Segment reversed(const Segment& s);

} // namespace vantrel::geom

#include "platform/geom/arc_cubics.h"
