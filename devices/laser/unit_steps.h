#pragma once
// Point streams one unit at a time, as the LHYMICRO-GL interpreter cuts them: every step moves
// at most one unit in x and in y, so it is along an axis or at 45 degrees.
#include "kernel/base/generator.h"
#include "planning/plot_point.h"
#include "platform/geom/path.h"

#include <cstdint>

namespace vantrel::laser {

// The points after (x0, y0) up to (x1, y1) on the nearest line of unit steps (Bresenham),
// each with `flag`.
Generator<planning::PlotPoint> unit_steps(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                          std::int64_t y1, int flag = planning::flag_cut);

// A whole stream made of unit steps: each point of `points` (rounded to whole numbers) is
// reached from the one before by unit steps carrying its flag, the first from (x, y).
Generator<planning::PlotPoint> unit_step_stream(std::int64_t x, std::int64_t y,
                                                Generator<planning::PlotPoint> points);

// A path's points without knife compensation, from its first point on: the first point comes
// as travel (flag 0), lines and curves as cuts.
Generator<planning::PlotPoint> path_points(geom::Path path);

} // namespace vantrel::laser
