#pragma once
// The start-up's GUI steps: start the toolkit and open the GUI module, open the main window
// and run the main loop, or run the loop for the device manager alone.
#include "gui/wx/gui_module.h"

#include <optional>
#include <string>

namespace vantrel::gui {

// False, with a message, when there is no display: the program then runs without its GUI.
bool start_gui(Kernel& kernel, GuiOptions options, const std::string& program_name);
// Opens "Vantrel" on the device, loads the input file, runs the main loop, then ends the
// toolkit once the kernel has stopped.
void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input);
// Stored devices but none booted: the device manager alone, until it closes.
void run_device_manager(Kernel& kernel);

} // namespace vantrel::gui
