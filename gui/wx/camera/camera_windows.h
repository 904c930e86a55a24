#pragma once
// The windows of the camera frames' room. The room stands above the toolkit adapters and the
// raster frames (its picture is the raster room's zoom-and-pan view), so neither can name them:
// the program registers them beside those.
#include "kernel/device.h"
#include "kernel/open_args.h"

#include <memory>

namespace vantrel::gui {

std::shared_ptr<Object> make_camera_window(Device&, const OpenArgs&);

// Registers "CameraInterface" under kind "window" of `kernel`.
void register_camera_windows(Device& kernel);

} // namespace vantrel::gui
