#pragma once
// The "RasterWizard" window: the wizard's contents (RasterWizardPanel) on the tool window
// skeleton, opened on a device with an optional script name ("Gold" when none is given). A name
// that is not registered is refused with an answer before any frame is made; a second open
// with a name switches the open window to that script.
#include "gui/wx/raster/raster_wizard_panel.h"
#include "gui/wx/windows/tool_window.h"

#include <string>
#include <wx/weakref.h>

namespace vantrel::gui {

class RasterWizardWindow final : public ToolWindow {
public:
    // `script` has been checked to be registered (make_raster_wizard_window does).
    RasterWizardWindow(Device& device, const OpenArgs& args, std::string script);

    void restore(const OpenArgs& args) override;

    // GUI thread only; null once the frame is gone.
    RasterWizardPanel* panel() const { return panel_.get(); }
    // The process button: the element takes the picture and the window closes; nothing while
    // a pass runs or before a picture was made.
    void process();

private:
    void on_open(Channel& channel) override;
    void on_close(Channel& channel) override;
    std::shared_ptr<elements::Elemental> store() const;

    std::string script_;
    wxWeakRef<RasterWizardPanel> panel_;
};

// The script named by the open arguments (the default without one); throws
// WindowArgumentError, which the console answers, for a word that names no registered script.
std::string raster_wizard_script(const Device& device, const OpenArgs& args);

} // namespace vantrel::gui
