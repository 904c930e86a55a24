#pragma once
// Geometry checked before it is plotted: a coordinate that is not finite, or lies absurdly far
// outside the bed, would have the curve plotter sample for ever and the device write numbers
// no plotter can reach. Such a path is refused as a whole, before its first point is made.
#include "platform/geom/path.h"

#include <optional>
#include <string>

namespace vantrel::planning {

// Beds are this many times smaller than the farthest a path may reach, by default.
inline constexpr double default_reach_factor = 100.0;

// Why `path` may not be plotted: a point (control points and an arc's full extent included)
// that is not finite or lies beyond `reach_x` / `reach_y` scene units from the origin.
// Nothing when it may.
std::optional<std::string> reach_problem(const geom::Path& path, double reach_x, double reach_y);

} // namespace vantrel::planning
