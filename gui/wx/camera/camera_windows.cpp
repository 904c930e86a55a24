/*
 * Registers the camera window's factory under its name, so the kernel can open it.
 */
#include "gui/wx/camera/camera_windows.h"

#include "gui/window_names.h"
#include "gui/wx/windows/window_factories.h"

namespace vantrel::gui {

void register_camera_windows(Device& kernel) {
    add_window(kernel, window_names::CameraInterface, make_camera_window);
}

} // namespace vantrel::gui
