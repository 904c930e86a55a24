/*
 * Turns one or more outlines into a hatch fill returned as a list of point lists, at a spacing
 * checked once in the constructor. Each non-empty outline is added as a shape to its own Graph,
 * and the lowest and highest y over all outline points bound the hatching. Graph::monotone_fill
 * then builds one fill graph from those outlines, double_odd_edge is called on it, and walk turns
 * it into the returned lists.
 */
#include "planning/eulerian_fill.h"

#include "kernel/base/errors.h"
#include "planning/hatch_graph.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace vantrel::planning {

EulerianFill::EulerianFill(double distance)
    : distance_(distance) {
    // The isfinite test is needed because a NaN spacing makes the comparison false and would
    // otherwise pass.
    if (!std::isfinite(distance) || distance < min_distance)
        throw ValueError(fmt::format("hatch spacing must be a number of at least {} scene unit, "
                                     "not {}",
                                     min_distance, distance));
}

std::vector<std::vector<geom::Point>>
EulerianFill::get_fill(std::span<const geom::Point> points) const {
    // The outline is copied into a vector because the overload that does the work takes a span of
    // vectors.
    const std::vector<geom::Point> one(points.begin(), points.end());
    return get_fill(std::span<const std::vector<geom::Point>>(&one, 1));
}

std::vector<std::vector<geom::Point>>
EulerianFill::get_fill(std::span<const std::vector<geom::Point>> outlines) const {
    std::vector<Graph> outline_graphs;
    double min_y = std::numeric_limits<double>::infinity();
    double max_y = -min_y;
    for (const std::vector<geom::Point>& points : outlines) {
        if (points.empty())
            continue;
        outline_graphs.emplace_back().add_shape(points, true);
        for (const geom::Point& p : points) {
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    // No non-empty outline, or a y range that is not finite, gives an empty fill instead of
    // hatching over an unbounded range.
    if (outline_graphs.empty() || !std::isfinite(min_y) || !std::isfinite(max_y))
        return {};
    Graph fill;
    Graph::monotone_fill(fill, outline_graphs, min_y, max_y, distance_);
    fill.double_odd_edge();
    return fill.walk();
}

} // namespace vantrel::planning
