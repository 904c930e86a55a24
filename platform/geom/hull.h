#pragma once
// Convex hull of a point set.
#include "platform/geom/point.h"

#include <vector>

namespace vantrel::geom {

// The hull's corners, starting at the point of least x (the least y among equals) and going
// once around: first along the side of smaller y, which is clockwise on a y-down screen.
// Points on an edge between corners and repeated points are left out; the first point is not
// repeated at the end. One distinct point gives one point, collinear points give the two ends.
std::vector<Point> convex_hull(std::vector<Point> points);

} // namespace vantrel::geom
