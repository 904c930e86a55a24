#pragma once
// Tone tables from control points (x, y): entry v is the grey value that v becomes. Entries
// below the first point are 0 and entries from the last point's x on are 255; values are not
// limited to 0..255 here (applying a table limits them).
#include <utility>
#include <vector>

namespace vantrel::planning {

using TonePoint = std::pair<double, double>;

// Straight pieces between consecutive points (x whole numbers, in order). When two points
// share an x every piece takes slope 1 instead.
std::vector<long> line(const std::vector<TonePoint>& points);

// The natural cubic through the points (zero second derivative at both ends). A zero width
// anywhere gives the identity 0, 1, ..., 255.
std::vector<long> spline(const std::vector<TonePoint>& points);

} // namespace vantrel::planning
