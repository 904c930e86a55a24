// Holds the device while it is open. Of its overrides only the pulse grouping acts; the other
// sliders and buttons say on standard output that they do nothing yet. Escape (its default
// key binding opens it) and Ctrl+W close it.
#include "gui/window_names.h"
#include "gui/windows/adjustments.h"
#include "gui/windows/device_access.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/base/output.h"

#include <wx/gbsizer.h>
#include <wx/slider.h>

namespace vantrel::gui {
namespace {

// One override row: the box label, the slider's range and starting value, its tooltip, and the
// handler name printed when it moves.
struct OverrideRow {
    const char* box;
    int low, high, value;
    const char* tooltip;
    const char* handler;
};
// Each row becomes a checkbox next to a disabled slider.
constexpr OverrideRow OVERRIDES[] = {
    {"Speed Override", 0, 500, 100, "Override the Speed setting. Use this instead.",
     "on_slider_speed_override"},
    {"Power Override", 0, 1000, 1000, "Override the Power setting. Use this instead.",
     "on_slider_power_override"},
    {"Overscan Override", 0, 2000, 0, "Override the Overscan setting. Use this instead.",
     "on_slider_overscan_override"},
    {"Speed Ratio", 0, 500, 100, "Scale the desired speed settings by this percent.",
     "on_slider_speed_ratio"},
    {"Power Ratio", 0, 200, 100, "Scale the Power settings by this Percent. (Crimps to [0,1000])",
     "on_slider_power_ratio"},
};

struct PadButton {
    int row, column;
    const char* icon;
    const char* tooltip;
    const char* handler;
};
// The first five buttons form a cross of arrows around the origin button in rows 0 to 2; the three
// buffer and stop buttons fill row 3.
constexpr PadButton PAD[] = {
    {0, 1, "icons8_up_50", "Move writer position towards top.", "on_button_adjust_top"},
    {1, 0, "icons8_left_50", "Move writer position towards left.", "on_button_adjust_left"},
    {1, 1, "icons8_center_of_gravity_50", "Set writer position as origin (0,0)",
     "on_button_adjust_origin"},
    {1, 2, "icons8_right_50", "Move writer position towards right.", "on_button_adjust_right"},
    {2, 1, "icons8_down_50", "Move writer position towards bottom.", "on_button_adjust_bottom"},
    {3, 0, "icons8_trash_50", "Flush buffers to empty.", "on_button_flush_buffer"},
    {3, 1, "icons8_stop_50", "Safely exit current job, purge the spooler.", "on_button_safe_quit"},
    {3, 2, "icons8_end_50", "Emergency Stop. Kill all buffers stop at this location.",
     "on_button_emergency_exit"},
};

// Prints the line not_implemented_line builds from the handler's name.
void not_implemented(const char* handler) {
    print_line(not_implemented_line(handler));
}

class AdjustmentsWindow final : public ToolWindow {
public:
    // The device argument is unused here; the group flag and the hold go through owner() when the
    // window opens.
    AdjustmentsWindow(Device&, const OpenArgs& args)
        : ToolWindow(window_names::Adjustments, args) {
        auto* p = new wxPanel(frame());
        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        auto* left = new wxBoxSizer(wxVERTICAL);
        for (const auto& row : OVERRIDES) {
            auto* box = new wxStaticBoxSizer(wxHORIZONTAL, p, tr(row.box));
            auto* enable = new wxCheckBox(p, wxID_ANY, "");
            auto* slider =
                new wxSlider(p, wxID_ANY, row.value, row.low, row.high, wxDefaultPosition,
                             wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_LABELS);
            slider->SetToolTip(tr(row.tooltip));
            // Each slider starts disabled; only its checkbox enables it.
            slider->Enable(false);
            enable->Bind(wxEVT_CHECKBOX,
                         [enable, slider](wxCommandEvent&) { slider->Enable(enable->GetValue()); });
            // Names come from the constexpr table of string literals, so the captured pointer
            // stays valid for the program's life.
            const char* handler = row.handler;
            slider->Bind(wxEVT_SLIDER, [handler](wxCommandEvent&) { not_implemented(handler); });
            box->Add(enable, 0, wxALIGN_CENTER_VERTICAL);
            box->Add(slider, 1, wxEXPAND);
            left->Add(box, 0, wxEXPAND);
        }
        group_ = new wxCheckBox(p, wxID_ANY, tr("Group Pulses"));
        group_->SetToolTip(tr("Attempts to adjust the pulse grouping for data efficiency."));
        // Writes the checkbox state to the device's group modulation flag; when the device has no
        // flag, nothing is stored.
        group_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (auto* flag = group_modulation_of(owner()))
                flag->store(group_->GetValue());
        });
        left->Add(group_, 0, wxALL, 2);

        auto* right = new wxBoxSizer(wxVERTICAL);
        auto* grid = new wxGridBagSizer(0, 0);
        for (const auto& cell : PAD) {
            // Buttons are fixed at 58 x 58 so the pad keeps an even grid.
            auto* button = new wxBitmapButton(p, wxID_ANY, icon(cell.icon).GetBitmap(),
                                              wxDefaultPosition, wxSize(58, 58));
            button->SetToolTip(tr(cell.tooltip));
            const char* handler = cell.handler;
            button->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { not_implemented(handler); });
            grid->Add(button, wxGBPosition(cell.row, cell.column));
        }
        right->Add(grid, 0);
        auto* status =
            new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
        status->SetToolTip(tr("Status Information"));
        // The status box takes the right column's spare height.
        right->Add(status, 1, wxEXPAND | wxTOP, 4);
        columns->Add(left, 1, wxEXPAND | wxALL, 2);
        columns->Add(right, 0, wxEXPAND | wxALL, 2);
        p->SetSizer(columns);

        // A char hook on the frame sees keys before the focused child does, so Escape and Ctrl+W
        // close the window from any control. Other keys are skipped on to normal handling.
        frame()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            const bool close = event.GetKeyCode() == WXK_ESCAPE ||
                               (event.ControlDown() && event.GetKeyCode() == 'W');
            if (!close)
                return event.Skip();
            // The frame may already be gone, so it is checked first.
            if (ToolFrame* f = frame())
                f->Close();
        });
    }

private:
    void on_open(Channel&) override {
        // The device is held for as long as the window is open. The checkbox is reloaded from the
        // flag on each opening, so it shows the current setting.
        hold_.hold(owner());
        if (auto* flag = group_modulation_of(owner()))
            group_->SetValue(flag->load());
    }
    // Releases the hold taken in on_open.
    void on_close(Channel&) override { hold_.release(); }

    DeviceHold hold_;
    wxCheckBox* group_ = nullptr;
};

} // namespace

// Factory for the adjustments window, building it through make_window.
std::shared_ptr<Object> make_adjustments_window(Device& d, const OpenArgs& a) {
    return make_window<AdjustmentsWindow>(d, a);
}

} // namespace vantrel::gui
