/*
 * Builds Paths for the SVG basic shapes by chaining Path's move_to, line_to, arc_to and close, and
 * reads a "points" attribute. Rounded rectangles and ellipses are made of quarter arcs, while
 * polygon reuses polyline and appends a close.
 */
#include "platform/geom/shapes.h"

#include "platform/geom/number_format.h"

#include <algorithm>

namespace vantrel::geom {

Path rect_path(double x, double y, double width, double height, std::optional<double> rx,
               std::optional<double> ry) {
    Path p;
    // The negated tests also reject NaN, giving an empty path.
    if (!(width > 0.0) || !(height > 0.0))
        return p;
    // A negative radius is treated as missing, so the other radius can fill it in below.
    if (rx && *rx < 0)
        rx.reset();
    if (ry && *ry < 0)
        ry.reset();
    // After these two steps both radii are either set or both empty.
    if (!rx)
        rx = ry;
    if (!ry)
        ry = rx;
    // Example: a 10 by 6 rectangle with rx 20 and ry 1 gives r_x = 5 and r_y = 1, so the top edge
    // becomes a zero-length line from 5 to 5.
    const double r_x = std::min(rx.value_or(0.0), width / 2);
    const double r_y = std::min(ry.value_or(0.0), height / 2);
    // If either radius is zero, the corners are square; rx 0 with ry 3 draws a plain rectangle.
    if (r_x == 0.0 || r_y == 0.0) {
        p.move_to({x, y}).line_to({x + width, y}).line_to({x + width, y + height});
        p.line_to({x, y + height}).close();
        return p;
    }
    p.move_to({x + r_x, y}).line_to({x + width - r_x, y});
    p.arc_to(r_x, r_y, 0, false, true, {x + width, y + r_y});
    p.line_to({x + width, y + height - r_y});
    p.arc_to(r_x, r_y, 0, false, true, {x + width - r_x, y + height});
    p.line_to({x + r_x, y + height});
    p.arc_to(r_x, r_y, 0, false, true, {x, y + height - r_y});
    p.line_to({x, y + r_y});
    p.arc_to(r_x, r_y, 0, false, true, {x + r_x, y});
    p.close();
    return p;
}

// Each arc_to call has its sweep flag set and ends a quarter turn further on, so four calls return
// to the start.
Path ellipse_path(double cx, double cy, double rx, double ry) {
    Path p;
    if (!(rx > 0.0) || !(ry > 0.0))
        return p;
    p.move_to({cx + rx, cy});
    p.arc_to(rx, ry, 0, false, true, {cx, cy + ry});
    p.arc_to(rx, ry, 0, false, true, {cx - rx, cy});
    p.arc_to(rx, ry, 0, false, true, {cx, cy - ry});
    p.arc_to(rx, ry, 0, false, true, {cx + rx, cy});
    p.close();
    return p;
}

Path circle_path(double cx, double cy, double r) {
    return ellipse_path(cx, cy, r, r);
}

Path line_path(double x1, double y1, double x2, double y2) {
    Path p;
    p.move_to({x1, y1}).line_to({x2, y2});
    return p;
}

Path polyline_path(std::span<const Point> points) {
    Path p;
    if (points.empty())
        return p;
    // One Move and points.size() - 1 lines, plus room for the Close that polygon_path may add.
    p.reserve(points.size() + 1);
    p.move_to(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        p.line_to(points[i]);
    return p;
}

Path polygon_path(std::span<const Point> points) {
    Path p = polyline_path(points);
    if (!p.empty())
        p.close();
    return p;
}

// have counts the numbers waiting for a partner. A scan failure stops reading and keeps the pairs
// found so far, and an unpaired last number is never stored.
std::vector<Point> parse_points(std::string_view text) {
    std::vector<Point> out;
    std::size_t pos = 0;
    skip_space(text, pos);
    double v[2];
    int have = 0;
    while (pos < text.size()) {
        if (!scan_number(text, pos, v[have]))
            break;
        if (++have == 2) {
            out.push_back({v[0], v[1]});
            have = 0;
        }
        skip_comma_space(text, pos);
    }
    return out;
}

} // namespace vantrel::geom
