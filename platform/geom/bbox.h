#pragma once
// Axis-aligned bounding box. A default box is empty (it contains nothing); including a point
// makes it a point box. Bounds are inclusive.
#include "platform/geom/matrix.h"
#include "platform/geom/point.h"

#include <algorithm>
#include <limits>

namespace vantrel::geom {

struct BBox {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();

    constexpr BBox() = default;
    // Box from two corners in any order.
    constexpr BBox(double x0, double y0, double x1, double y1)
        : min_x(std::min(x0, x1))
        , min_y(std::min(y0, y1))
        , max_x(std::max(x0, x1))
        , max_y(std::max(y0, y1)) {}
    constexpr BBox(Point a, Point b)
        : BBox(a.x, a.y, b.x, b.y) {}

    constexpr bool empty() const { return !(min_x <= max_x && min_y <= max_y); }
    constexpr double width() const { return empty() ? 0.0 : max_x - min_x; }
    constexpr double height() const { return empty() ? 0.0 : max_y - min_y; }
    constexpr Point min() const { return {min_x, min_y}; }
    constexpr Point max() const { return {max_x, max_y}; }
    constexpr Point center() const { return {(min_x + max_x) / 2, (min_y + max_y) / 2}; }

    constexpr BBox& include(Point p) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
        return *this;
    }
    constexpr BBox& include(const BBox& o) {
        if (!o.empty()) {
            min_x = std::min(min_x, o.min_x);
            min_y = std::min(min_y, o.min_y);
            max_x = std::max(max_x, o.max_x);
            max_y = std::max(max_y, o.max_y);
        }
        return *this;
    }
    constexpr bool contains(Point p) const {
        return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
    }
    // True when o lies within this box (edges may touch). An empty o is contained in nothing.
    constexpr bool contains(const BBox& o) const {
        return !o.empty() && o.min_x >= min_x && o.min_y >= min_y && o.max_x <= max_x &&
               o.max_y <= max_y;
    }
    constexpr bool intersects(const BBox& o) const {
        return !empty() && !o.empty() && o.min_x <= max_x && o.max_x >= min_x && o.min_y <= max_y &&
               o.max_y >= min_y;
    }
    // The rule "the untransformed box's four corners mapped through the matrix": the box of
    // the four mapped corners. For the tight box of transformed geometry use the geometry's
    // own bbox(matrix) instead; the two differ under rotation and skew.
    BBox corners_transformed(const Matrix& m) const {
        if (empty())
            return {};
        BBox r;
        r.include(m.apply({min_x, min_y}));
        r.include(m.apply({max_x, min_y}));
        r.include(m.apply({min_x, max_y}));
        r.include(m.apply({max_x, max_y}));
        return r;
    }
    // Exact equality; all empty boxes are equal.
    constexpr bool operator==(const BBox& o) const {
        if (empty() || o.empty())
            return empty() && o.empty();
        return min_x == o.min_x && min_y == o.min_y && max_x == o.max_x && max_y == o.max_y;
    }
};

// Box of a range of points.
template <class It> BBox bbox_of_points(It first, It last) {
    BBox b;
    for (; first != last; ++first)
        b.include(*first);
    return b;
}

} // namespace vantrel::geom
