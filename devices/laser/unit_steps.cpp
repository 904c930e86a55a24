/*
 * Turns point streams into unit steps for the laser. unit_steps walks Bresenham's error term from
 * one integer point to the next, unit_step_stream chains such walks over every point of a stream
 * starting from a given position, and path_points plots a path with zero compensation and passes
 * closing overcuts on as cuts. All three are generators, so each step is computed only when the
 * consumer asks for it.
 */
#include "devices/laser/unit_steps.h"

#include "planning/curve_plotter.h"

#include <cmath>
#include <cstdlib>

namespace vantrel::laser {

using planning::PlotPoint;

Generator<PlotPoint> unit_steps(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1, int flag) {
    const std::int64_t dx = std::llabs(x1 - x0);
    const std::int64_t dy = -std::llabs(y1 - y0);
    const std::int64_t sx = x0 < x1 ? 1 : -1;
    const std::int64_t sy = y0 < y1 ? 1 : -1;
    // dy is negative, so error starts at dx - |dy|; for (0,0) to (3,1) it starts at 2, and the
    // loop yields (1,0), (2,1), (3,1).
    std::int64_t error = dx + dy;
    std::int64_t x = x0;
    std::int64_t y = y0;
    // The start point is never yielded, so equal endpoints yield nothing.
    while (x != x1 || y != y1) {
        const std::int64_t twice = 2 * error;
        // Both branches can fire in one pass, which gives a diagonal step.
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
        co_yield PlotPoint{static_cast<double>(x), static_cast<double>(y), flag};
    }
}

Generator<PlotPoint> unit_step_stream(std::int64_t x, std::int64_t y,
                                      Generator<PlotPoint> points) {
    while (auto p = points.next()) {
        const auto tx = static_cast<std::int64_t>(std::nearbyint(p->x));
        const auto ty = static_cast<std::int64_t>(std::nearbyint(p->y));
        auto steps = unit_steps(x, y, tx, ty, p->flag);
        while (auto s = steps.next())
            co_yield *s;
        // The rounded target becomes the next start, so each walk begins exactly where the
        // previous one ended.
        x = tx;
        y = ty;
    }
}

Generator<PlotPoint> path_points(geom::Path path) {
    // No compensation lengths: a laser has no trailing blade.
    auto points = planning::CurvePlotter::plot_path(std::move(path), 0.0, 0.0);
    while (auto p = points.next()) {
        if (p->flag == planning::flag_closing_overcut)
            p->flag = planning::flag_cut;
        co_yield *p;
    }
}

} // namespace vantrel::laser
