#pragma once
// The start-up's GUI steps: register the GUI module with every window, start the toolkit and
// open the module, open the main window and run the main loop, or run the loop for the device
// manager alone.
#include "gui/wx/gui_module.h"

#include <optional>
#include <string>

namespace vantrel::gui {

// Registers "wxVantrel" and, through its registration hook, the main window and every tool
// window of the GUI.
void register_gui(Kernel& kernel, GuiOptions options);
// False, with a message, when there is no display: the program then runs without its GUI.
// With an input file the store is attached first and the file's read begun, so that it goes
// on while the toolkit starts and the main window is built; run_gui's load takes it.
bool start_gui(Kernel& kernel, GuiOptions options, const std::string& program_name,
               const std::optional<std::string>& input = std::nullopt);
// Opens "Vantrel" on the device, loads the input file, runs the main loop, then ends the
// toolkit once the kernel has stopped.
void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input);
// Stored devices but none booted: the device manager alone, until it closes.
void run_device_manager(Kernel& kernel);

} // namespace vantrel::gui
