/*
 * Opens the raster wizard as a tool window holding a RasterWizardPanel. The script argument is
 * checked before the window is made. The panel's requests and the worker's finished passes come
 * back as device signals, which on_open() routes to the panel on the GUI thread. on_open() also
 * feeds the panel the emphasized image and the script, then asks for the first pass. The process
 * button applies the picture, shows a refusal if there is one, and closes the window when the
 * picture was applied.
 */
#include "gui/wx/raster/raster_wizard_window.h"

#include "gui/window_names.h"
#include "gui/windows/window_args.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/raster/raster_windows.h"
#include "gui/wx/text.h"

#include <wx/sizer.h>

namespace vantrel::gui {

std::string raster_wizard_script(const Device& device, const OpenArgs& args) {
    const std::optional<std::string> word =
        window_arg<std::string>(args, 0, window_names::RasterWizard, "the name of a raster script");
    // With no argument, the rules' default script is used.
    const std::string name = word.value_or(RasterWizardRules::default_script);
    if (const auto refusal = RasterWizardRules::refuse_script(device, name))
        throw WindowArgumentError(*refusal);
    return name;
}

RasterWizardWindow::RasterWizardWindow(Device& device, const OpenArgs& args, std::string script)
    : ToolWindow(window_names::RasterWizard, args)
    , script_(std::move(script)) {
    // The worker's pass ends on its own thread: the device's signal hands it to the GUI thread.
    Device* on = &device;
    // The two callbacks only raise signals; their handlers are bound in on_open().
    auto* panel = new RasterWizardPanel(
        frame(), device, [on] { on->signal("RasterWizard-Image"); },
        [on] { on->signal("RasterWizard-Refresh"); });
    panel_ = panel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame()->SetSizer(sizer);
    panel->process_button()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { process(); });
}

std::shared_ptr<elements::Elemental> RasterWizardWindow::store() const {
    return owner().device_root().find_as<elements::Elemental>("module", "Elemental");
}

void RasterWizardWindow::on_open(Channel&) {
    RasterWizardPanel* panel = panel_.get();
    // panel_ can yield null, and every handler here checks it before use.
    if (!panel)
        return;
    // The image first, then the script: the first pass runs on both, and the replayed
    // "emphasized" and the signal below ask for nothing new.
    if (const auto elements = store())
        panel->emphasis_changed(*elements);
    panel->load_script(script_);
    // The handlers are bound only after the first image and script are in place.
    listeners().listen(owner(), "RasterWizard-Image", [this](const SignalArgs&) {
        if (RasterWizardPanel* p = panel_.get())
            p->picture_wanted();
    });
    listeners().listen(owner(), "RasterWizard-Refresh", [this](const SignalArgs&) {
        if (RasterWizardPanel* p = panel_.get())
            p->show_picture();
    });
    // "emphasized" is heard on the device root, not on this device.
    listeners().listen(owner().device_root(), "emphasized", [this](const SignalArgs&) {
        RasterWizardPanel* p = panel_.get();
        if (const auto elements = store(); p && elements)
            p->emphasis_changed(*elements);
    });
    // This single request starts the first pass on the image and script just loaded.
    owner().signal("RasterWizard-Image");
}

void RasterWizardWindow::on_close(Channel&) {
    if (RasterWizardPanel* p = panel_.get())
        p->detach();
}

void RasterWizardWindow::restore(const OpenArgs& args) {
    // A restore with no arguments keeps the script that is shown.
    if (window_arg_count(args) == 0)
        return;
    const std::string name = raster_wizard_script(owner(), args);
    if (RasterWizardPanel* p = panel_.get())
        p->load_script(name);
}

void RasterWizardWindow::process() {
    RasterWizardPanel* p = panel_.get();
    const auto elements = store();
    if (!p || !elements)
        return;
    const ApplyAnswer answer = p->apply(*elements);
    // A refusal is shown as an error message, and the window stays open.
    if (!answer.refusal.empty()) {
        if (auto gui = gui_module(owner()))
            gui->prompts().message(tr_utf8("Raster Wizard"), answer.refusal, PromptIcon::Error);
        return;
    }
    // With no refusal and nothing applied, the window also stays open.
    if (!answer.applied)
        return;
    if (ToolFrame* f = frame())
        f->Close();
}

std::shared_ptr<Object> make_raster_wizard_window(Device& device, const OpenArgs& args) {
    // The script is checked first, so a refused name throws and no window is created.
    std::string script = raster_wizard_script(device, args);
    return std::make_shared<RasterWizardWindow>(device, args, std::move(script));
}

} // namespace vantrel::gui
