#pragma once
// A point or vector in the plane. Units are whatever the caller's space uses (scene units are
// 1/1000 inch); y grows downward as in SVG, so a positive angle turns clockwise on screen.
#include <cmath>

namespace vantrel::geom {

struct Point {
    double x = 0.0;
    double y = 0.0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_)
        : x(x_)
        , y(y_) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator*(double s) const { return {x * s, y * s}; }
    constexpr Point operator/(double s) const { return {x / s, y / s}; }
    constexpr Point& operator+=(Point o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Point& operator-=(Point o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Point& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both coordinates (segment-wise path equality relies on it).
    constexpr bool operator==(const Point&) const = default;

    double length() const { return std::hypot(x, y); }
    constexpr double length_squared() const { return x * x + y * y; }
    // Direction of the vector in radians, atan2(y, x), in (-pi, pi].
    double angle() const { return std::atan2(y, x); }
};

constexpr Point operator*(double s, Point p) {
    return {p.x * s, p.y * s};
}

constexpr double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
// z component of the 3-D cross product: > 0 when b turns counter-clockwise from a in a y-up
// frame (clockwise on an SVG screen, where y points down).
constexpr double cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}
inline double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
constexpr double distance_squared(Point a, Point b) {
    return (b - a).length_squared();
}
// The point a fraction t of the way from a to b (t = 0 gives a, t = 1 gives b exactly).
constexpr Point lerp(Point a, Point b, double t) {
    return t == 1.0 ? b : Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// Direction from a towards b in radians.
inline double angle_between(Point a, Point b) {
    return std::atan2(b.y - a.y, b.x - a.x);
}
// The point at distance r from centre in direction angle (radians).
inline Point polar(Point centre, double angle, double r) {
    return {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
}

} // namespace vantrel::geom
