#pragma once
// The factory of every window, each defined in its window's own file as
//     std::shared_ptr<Object> make_spooler_window(Device& d, const OpenArgs& a) {
//         return make_window<SpoolerWindow>(d, a);
//     }
// and registered by its one line in window_registration.cpp. Declared here once, so adding a
// window touches no other window's lines.
#include "kernel/device.h"
#include "kernel/open_args.h"

#include <memory>

namespace vantrel::gui {

using WindowFactory = std::shared_ptr<Object> (*)(Device&, const OpenArgs&);

std::shared_ptr<Object> make_navigation_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_job_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_spooler_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_controller_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_keymap_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_terminal_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_buffer_view_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_notes_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_usb_connect_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_device_manager_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_operation_property_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_path_property_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_text_property_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_image_property_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_preferences_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_settings_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_rotary_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_alignment_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_adjustments_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_about_window(Device&, const OpenArgs&);
std::shared_ptr<Object> make_advert_window(Device&, const OpenArgs&);

// Registers every window of the adapters under kind "window" of `kernel`. The raster and camera
// frames stand above the adapters and register their own (register_raster_windows,
// register_camera_windows).
void register_windows(Device& kernel);
// Registers one window's factory under kind "window".
void add_window(Device& kernel, const char* name, WindowFactory factory);

} // namespace vantrel::gui
