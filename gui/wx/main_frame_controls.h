#pragma once
// The main frame's named controls on its device: the editing dialogs (transform, flip, path,
// fill, stroke), the redraw rate and forced gear, the test jobs, the rotary scale and the EGV
// files. Reached by the console's `control` command and the default key bindings.
namespace vantrel::gui {

class MainFrameModule;

void add_frame_controls(MainFrameModule& module);
void remove_frame_controls(MainFrameModule& module);

} // namespace vantrel::gui
