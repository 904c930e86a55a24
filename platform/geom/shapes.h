#pragma once
// SVG basic shapes as paths, following the SVG equivalent-path definitions: a shape that
// SVG would not render (a non-positive width, height or radius) gives an empty path.
#include "platform/geom/path.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel::geom {

// Rectangle; rx/ry follow SVG: one missing (or negative) takes the other's value, both
// missing mean square corners, each is clamped to half the width or height. Rounded corners
// are quarter arcs: M (x+rx, y) H V A ... Z, clockwise on a y-down screen.
Path rect_path(double x, double y, double width, double height,
               std::optional<double> rx = std::nullopt, std::optional<double> ry = std::nullopt);
// Circle and ellipse: four quarter arcs from (cx + rx, cy), then Z.
Path circle_path(double cx, double cy, double r);
Path ellipse_path(double cx, double cy, double rx, double ry);
// M (x1, y1) L (x2, y2).
Path line_path(double x1, double y1, double x2, double y2);
// M then L to each further point; polygon adds Z. No points give an empty path.
Path polyline_path(std::span<const Point> points);
Path polygon_path(std::span<const Point> points);
// The "points" attribute: numbers separated by commas and/or whitespace, taken in pairs. Like
// SVG, reading stops at the first fault, and an odd last number is dropped.
std::vector<Point> parse_points(std::string_view text);

} // namespace vantrel::geom
