#pragma once
// Filters over plotter point streams, chained after plot_path or a raster stream by the
// device interpreters. Each is lazy: it takes the next event only when asked for one.
#include "kernel/base/errors.h"
#include "kernel/base/generator.h"
#include "planning/plot_point.h"

namespace vantrel::planning {

// A move that singles cannot split into unit steps. Not a stream's ordinary end: it is a fault
// in the stream it was given, and carries the text the user sees.
class StepError : public ValueError {
public:
    using ValueError::ValueError;
};

// Every move split into unit steps of -1, 0 or +1 per axis, each step with the flag of the
// event it leads to. The first event passes unchanged. Positions are whole numbers (raster
// streams). Throws StepError "Must be uniformly diagonal or orthogonal: (dx, dy) is not." for
// a move that is neither along an axis nor at 45 degrees.
Generator<PlotPoint> singles(Generator<PlotPoint> stream);

// Runs of equal steps with equal flags merged into their last point. The first event yielded
// is always (start_x, start_y) with flag 0; the last event of the stream is always yielded.
Generator<PlotPoint> groups(double start_x, double start_y, Generator<PlotPoint> stream);

// Flags delayed by three events through a four-flag history in which an isolated on or off
// between two opposite flags (0101, 1010) is moved next to its neighbour; every point comes
// out, oldest first, with the flag the history gives it.
Generator<PlotPoint> shift(Generator<PlotPoint> stream);

// Every event with flag 0 (travel), or with flag 1 (cut).
Generator<PlotPoint> off(Generator<PlotPoint> stream);
Generator<PlotPoint> on(Generator<PlotPoint> stream);

} // namespace vantrel::planning
