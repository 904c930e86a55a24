#pragma once
// Geometry checked before it is plotted: a coordinate that is not finite, or lies absurdly far
// outside the bed, would have the curve plotter sample for ever and the device write numbers
// no plotter can reach. Such a path is refused as a whole, before its first point is made.
#include "kernel/device_setting.h"
#include "platform/geom/path.h"

#include <optional>
#include <string>

namespace vantrel::planning {

// Beds are this many times smaller than the farthest a path may reach, by default.
inline constexpr double default_reach_factor = 100.0;

// How many times the bed's size a path may reach before it is refused unplotted; a device
// that refuses such paths declares it. Below 1 a shape lying on the bed would be refused.
inline const DeviceSetting<double> plot_reach_factor{
    "plot_reach_factor", default_reach_factor, {{1.0, 10'000.0}}};

// The farthest a device's plot reaches from the scene's origin, in scene units, and the factor
// of the bed that makes it.
struct PlotReach {
    double x = 0, y = 0;
    double factor = default_reach_factor;
};

// The reach of a device that declares `plot_reach_factor`: that many times its bed
// (`bed_width` x `bed_height` mm). Nothing for a device that refuses no path by its reach.
std::optional<PlotReach> plot_reach_of(const Preferences& device);

// Why `path` may not be plotted: a point (control points and an arc's full extent included)
// that is not finite or lies beyond `reach_x` / `reach_y` scene units from the origin.
// Nothing when it may.
std::optional<std::string> reach_problem(const geom::Path& path, double reach_x, double reach_y);

} // namespace vantrel::planning
