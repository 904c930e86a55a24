/*
 * Checks every point a path's segments name, control points and an arc's bounding box included,
 * against a rectangle of half-sizes reach_x by reach_y around the scene origin, and stops at the
 * first point that is not finite or lies outside it; plot_reach_of turns a device's declared
 * factor and its bed size into that rectangle.
 */
#include "planning/plot_reach.h"

#include "platform/geom/scene_units.h"

#include <cmath>
#include <fmt/format.h>
#include <variant>

namespace vantrel::planning {

namespace {

// Holds only the first problem: once one is set, later points are ignored, so the message names
// the first point found.
struct ReachCheck {
    double reach_x, reach_y;
    std::optional<std::string> problem;

    void point(geom::Point p) {
        if (problem)
            return;
        // Finiteness is tested first because a NaN compares false against the reach and would
        // otherwise pass the range test.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            problem = "a coordinate is not a finite number";
        else if (std::abs(p.x) > reach_x || std::abs(p.y) > reach_y)
            problem = fmt::format("the point ({:g}, {:g}) lies beyond {:g} x {:g} scene units", p.x,
                                  p.y, reach_x, reach_y);
    }
};

} // namespace

std::optional<std::string> reach_problem(const geom::Path& path, double reach_x, double reach_y) {
    ReachCheck check{reach_x, reach_y, std::nullopt};
    for (const geom::Segment& segment : path.segments()) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, geom::Move>) {
                    check.point(s.end);
                } else if constexpr (std::is_same_v<S, geom::Line> ||
                                     std::is_same_v<S, geom::Close>) {
                    check.point(s.start);
                    check.point(s.end);
                } else if constexpr (std::is_same_v<S, geom::QuadraticBezier>) {
                    check.point(s.start);
                    check.point(s.control);
                    check.point(s.end);
                } else if constexpr (std::is_same_v<S, geom::CubicBezier>) {
                    check.point(s.start);
                    check.point(s.control1);
                    check.point(s.control2);
                    check.point(s.end);
                } else if constexpr (std::is_same_v<S, geom::Arc>) {
                    check.point(s.start());
                    check.point(s.end());
                    // An arc can bulge far past its ends, as a large arc of radius 1e15 does; the
                    // two corners of its box cover every coordinate extreme, and a degenerate arc
                    // skips this.
                    if (!check.problem && !s.is_degenerate()) {
                        const geom::BBox box = s.bbox();
                        check.point({box.min_x, box.min_y});
                        check.point({box.max_x, box.max_y});
                    }
                }
            },
            segment);
        // The rest of the path is not visited once a problem is known.
        if (check.problem)
            break;
    }
    return check.problem;
}

std::optional<PlotReach> plot_reach_of(const Preferences& device) {
    if (!device.get_attr(plot_reach_factor.key))
        return std::nullopt;
    const double factor = plot_reach_factor.get(device);
    // With factor 100 and a 310 mm bed width at 39.3701 scene units per mm, x is about 1,220,473.
    return PlotReach{factor * double(settings::bed_width.get(device)) * geom::SCENE_UNITS_PER_MM,
                     factor * double(settings::bed_height.get(device)) * geom::SCENE_UNITS_PER_MM,
                     factor};
}

} // namespace vantrel::planning
