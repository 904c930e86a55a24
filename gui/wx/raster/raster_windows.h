#pragma once
// The windows of the raster frames' room. The room stands above the toolkit adapters, so the
// adapters' window registration cannot name them: the program registers them beside it.
#include "kernel/device.h"
#include "kernel/open_args.h"

#include <memory>

namespace vantrel::gui {

std::shared_ptr<Object> make_raster_wizard_window(Device&, const OpenArgs&);

// Registers "RasterWizard" under kind "window" of `kernel`.
void register_raster_windows(Device& kernel);

} // namespace vantrel::gui
