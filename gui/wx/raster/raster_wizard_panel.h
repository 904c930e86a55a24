#pragma once
// The raster wizard's contents: the preview on top (two thirds of the height), under it on the
// left the list of the script's steps with the process button, on the right the selected
// step's panel. It shows what RasterWizardRules decide and reports what the user does; the
// window around it (RasterWizard) wires the signals to it.
#include "gui/raster/raster_wizard_rules.h"
#include "gui/wx/raster/step_panel.h"
#include "gui/wx/raster/zoom_pan_view.h"

#include <chrono>
#include <functional>
#include <memory>
#include <wx/bmpbuttn.h>
#include <wx/listbox.h>
#include <wx/panel.h>

namespace vantrel::gui {

class RasterWizardPanel final : public wxPanel {
public:
    // `ask_picture` sends the device's "RasterWizard-Image"; `picture_ready` (any thread)
    // its "RasterWizard-Refresh".
    RasterWizardPanel(wxWindow* parent, Device& device, std::function<void()> ask_picture,
                      std::function<void()> picture_ready);
    ~RasterWizardPanel() override;

    // The script of that name (registered: the caller has checked) replaces the one shown.
    void load_script(const std::string& name);
    // "RasterWizard-Image": the steps or the image changed.
    void picture_wanted();
    // "RasterWizard-Refresh": the worker finished a pass (or the view moved).
    void show_picture();
    // The kernel's "emphasized": the first emphasized picture becomes the one prepared.
    void emphasis_changed(const elements::Elemental& store);
    // The process button: whether the element took the picture (the window then closes), or
    // why not.
    ApplyAnswer apply(elements::Elemental& store);
    // The window is closing: the worker reports nothing more.
    void detach();

    RasterWizardRules& rules() { return rules_; }
    WizardRunner& runner() { return *runner_; }
    ZoomPanView* preview() const { return preview_; }
    wxListBox* step_list() const { return steps_; }
    StepPanel* step_panel() const { return panel_; }
    wxBitmapButton* process_button() const { return process_; }
    // Selecting a row of the step list, as the user does.
    void select_step(int row);
    // The right click's menu, as a list of script names (empty: no menu).
    std::vector<std::string> script_menu() const;
    // The longest time a handler of this panel kept the GUI thread, since the last reset.
    std::chrono::nanoseconds longest_busy() const { return longest_busy_; }
    void reset_busy() { longest_busy_ = {}; }

private:
    void fill_steps();
    // The rules learn the preview's size before each request, for the quick pass.
    void note_preview_size();
    void show_panel();
    void paint(wxDC& dc, const ViewMatrix& view);
    // Zoomed in until a full-size pixel covers a window pixel or more, the full-size picture's
    // own pixels (once its pass is done); false leaves the shown picture to be drawn.
    bool paint_full_pixels(wxDC& dc, const ViewMatrix& view);
    void popup_scripts(wxPoint at);
    void busy_for(std::chrono::steady_clock::time_point start);

    Device& device_;
    std::function<void()> ask_picture_;
    std::shared_ptr<WizardRunner> runner_;
    RasterWizardRules rules_;
    ZoomPanView* preview_;
    wxListBox* steps_;
    wxBitmapButton* process_;
    wxPanel* panel_area_;
    StepPanel* panel_ = nullptr;
    wxImage shown_;
    std::shared_ptr<const image::Image> shown_thumbnail_;
    wxSize shown_stands_for_;
    std::shared_ptr<const image::Image> full_;
    wxImage full_part_;
    wxRect full_part_at_;
    std::uint64_t shown_serial_ = 0;
    std::string shown_error_;
    std::chrono::nanoseconds longest_busy_{};
};

} // namespace vantrel::gui
