#include "gui/window_names.h"
#include "gui/wx/windows/window_factories.h"

#include <string>

namespace vantrel::gui {

void add_window(Device& kernel, const char* name, WindowFactory factory) {
    ClassEntry entry;
    entry.class_name = name;
    entry.factory = factory;
    kernel.register_class("window", name, std::move(entry));
}

// One line per window that is built, in the window table's order; a name without its line
// answers "not found". The lines stand apart so that windows land without touching each
// other's lines.
void register_windows(Device& kernel) {
    namespace n = window_names;
    const auto add = add_window;

    add(kernel, n::Navigation, make_navigation_window);

    add(kernel, n::JobInfo, make_job_window);

    add(kernel, n::JobSpooler, make_spooler_window);

    add(kernel, n::Controller, make_controller_window);

    add(kernel, n::Keymap, make_keymap_window);

    add(kernel, n::Terminal, make_terminal_window);

    add(kernel, n::BufferView, make_buffer_view_window);

    add(kernel, n::Notes, make_notes_window);

    add(kernel, n::UsbConnect, make_usb_connect_window);

    add(kernel, n::DeviceManager, make_device_manager_window);

    add(kernel, n::OperationProperty, make_operation_property_window);

    add(kernel, n::PathProperty, make_path_property_window);

    add(kernel, n::TextProperty, make_text_property_window);

    add(kernel, n::ImageProperty, make_image_property_window);

    add(kernel, n::Preferences, make_preferences_window);

    add(kernel, n::Settings, make_settings_window);

    add(kernel, n::Rotary, make_rotary_window);

    add(kernel, n::Alignment, make_alignment_window);

    add(kernel, n::Adjustments, make_adjustments_window);

    add(kernel, n::About, make_about_window);

    add(kernel, n::Advert, make_advert_window);

    // RasterWizard: register_raster_windows (gui/wx/raster/); CameraInterface:
    // register_camera_windows (gui/wx/camera/).
}

} // namespace vantrel::gui
