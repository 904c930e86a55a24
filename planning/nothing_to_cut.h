#pragma once
// The answer to a job that would cut nothing: which cause leaves it empty (no operation, none
// holding a shape, every one disabled, shapes without segments, shapes beyond the plotter's
// reach) and how many shapes that concerns. The console's `plan` and the job window give the
// same answer from here.
#include "kernel/elements/laser_operation.h"
#include "planning/plot_reach.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::planning {

// `operations`: the job's operations as the user set them, before any preparation.
// `disabled_left_out`: whether the job leaves out operations set not to output (the job window
// does). `design_shapes`: how many elements the design holds. `reach`: the device's, when it
// refuses paths beyond it. Nothing when the job would cut something. Takes the model lock.
std::optional<std::string> nothing_to_cut(const std::vector<elements::OperationPtr>& operations,
                                          bool disabled_left_out, std::size_t design_shapes,
                                          const std::optional<PlotReach>& reach);

} // namespace vantrel::planning
