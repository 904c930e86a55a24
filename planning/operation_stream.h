#pragma once
// The command streams of a laser operation (vector for "Cut" and "Engrave", raster for "Raster"
// and "Image", nothing for the rest). A vector stream plots the outline of every shape the
// operation holds, filled or stroked: what is not to be cut is taken out of the operation. An
// operation with its passes enabled runs that many times, one whole run after another. The
// stream copies what it needs under the model lock when it is made, so it never reads the store
// afterwards: the design may be edited, or the operation deleted, while a device plays it.
#include "kernel/base/generator.h"
#include "kernel/commands.h"
#include "kernel/elements/laser_operation.h"
#include "planning/plot_objects.h"
#include "platform/geom/bbox.h"

#include <optional>

namespace vantrel::planning {

// How a stream takes the operation's geometry: copied when it is made (a live operation, which
// may be edited while the stream plays), or read in place where it plots as it stands (an
// operation a job holds alone and that nothing changes any more, such as a prepared copy: the
// stream then keeps its elements alive instead of copying a path of a whole design).
enum class StreamGeometry { copied, in_place };

// `design_bounds` is the box of the whole design when the job starts; every PlotPath of the
// stream carries it, so a device that places its origin by the design never asks the store.
Generator<Command> operation_commands(const elements::LaserOperation& operation,
                                      bool rapid_between = true, int jog = 0,
                                      std::optional<geom::BBox> design_bounds = std::nullopt);
// The same with the whole design as the job found it (see DesignAtStart).
Generator<Command> operation_commands(const elements::LaserOperation& operation, bool rapid_between,
                                      int jog, DesignPtr design,
                                      StreamGeometry geometry = StreamGeometry::copied);

} // namespace vantrel::planning
