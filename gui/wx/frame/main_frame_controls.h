#pragma once
// The main frame's named controls on its device: the editing dialogs (transform, flip, path,
// fill, stroke), the redraw rate and forced gear, the test jobs, the rotary scale and the EGV
// files. Reached by the console's `control` command and the default key bindings.
#include <string>
#include <vector>

namespace vantrel {
class Device;
}

namespace vantrel::gui {

class MainFrameModule;

// Adds the controls on the module's device; answers their names, for the removal.
std::vector<std::string> add_frame_controls(MainFrameModule& module);
void remove_frame_controls(Device& device, const std::vector<std::string>& names);

} // namespace vantrel::gui
