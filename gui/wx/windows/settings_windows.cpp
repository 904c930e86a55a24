/*
 * Builds three tool windows from setting forms: Settings (units, language, SVG pixels per inch,
 * mouse), Rotary and Preferences. Each constructor lays out its panel and creates SettingControls
 * on its presenter's forms before any device is linked. on_open then binds the presenter to the
 * owning device, and the forms fill the controls through their views. Each destructor drops its
 * controls in its body, while every member is still alive, so each row leaves its form's view
 * before the form could go.
 */
#include "gui/wx/windows/settings_windows.h"

#include "gui/window_names.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/base/output.h"
#include "planning/job_options.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vantrel::gui {

// The controls are parented on the titled box's own static box, and `proportion` passes to the
// outer sizer. The caller keeps the returned controls alive for as long as the form is bound.
std::unique_ptr<SettingControls> boxed_controls(wxWindow* parent, wxSizer* sizer, SettingBox& box,
                                                int proportion) {
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, parent, tr(box.title.c_str()));
    auto controls = std::make_unique<SettingControls>(frame->GetStaticBox(), box.form);
    frame->Add(controls->sizer(), 0, wxEXPAND | wxALL, 2);
    sizer->Add(frame, proportion, wxEXPAND | wxALL, 2);
    return controls;
}

// --- Settings ---

SettingsWindow::SettingsWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::Settings, args)
    , presenter_(*this, {
                            .units_changed =
                                [this] {
                                    // Both callbacks do nothing once the window has no device.
                                    if (Device* d = this->device())
                                        d->device_root().signal("units");
                                },
                            .update_language =
                                [this](int index) {
                                    if (Device* d = this->device())
                                        if (auto gui = gui_module(*d))
                                            gui->update_language(index);
                                },
                        }) {
    ToolFrame* frame = this->frame();
    auto* panel = new wxPanel(frame);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    SettingBoxes& boxes = presenter_.device_boxes();
    // The units carry their own titled radio box, the mouse options are one check list.
    controls_.push_back(std::make_unique<SettingControls>(panel, boxes.box("Units").form));
    // Row 0 of the units form is its radio box.
    controls_.back()->control(0)->SetBackgroundColour(wxColour(192, 192, 192));
    left->Add(controls_.back()->sizer(), 0, wxEXPAND | wxALL, 2);
    controls_.push_back(boxed_controls(panel, left, boxes.box("Language")));

    // The pixels-per-inch choice is a plain control outside any form; it reports the chosen
    // entry's index to the presenter. The kernel form's rows sit under it in the same box.
    auto* svg_box = new wxStaticBoxSizer(wxVERTICAL, panel, tr("SVG Pixel Per Inch"));
    svg_ = new wxChoice(svg_box->GetStaticBox(), wxID_ANY);
    for (const auto& choice : SVG_PPI_CHOICES)
        svg_->Append(tr(choice.label));
    svg_->SetToolTip(tr("Select the Pixels Per Inch to use when loading an SVG file"));
    svg_box->Add(svg_, 0, wxEXPAND | wxALL, 2);
    controls_.push_back(
        std::make_unique<SettingControls>(svg_box->GetStaticBox(), presenter_.kernel_form()));
    svg_box->Add(controls_.back()->sizer(), 0, wxEXPAND | wxALL, 2);
    left->Add(svg_box, 0, wxEXPAND | wxALL, 2);

    columns->Add(left, 0, wxEXPAND);
    // The mouse options fill the right column, which takes all spare width.
    controls_.push_back(std::make_unique<SettingControls>(panel, boxes.box("Mouse").form));
    columns->Add(controls_.back()->sizer(), 1, wxEXPAND | wxALL, 4);
    panel->SetSizer(columns);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    // Bound after layout; the lambda reads svg_ again at event time.
    svg_->Bind(wxEVT_CHOICE,
               [this](wxCommandEvent&) { presenter_.svg_entry_chosen(svg_->GetSelection()); });
}

SettingsWindow::~SettingsWindow() {
    controls_.clear();
}

void SettingsWindow::on_open(Channel&) {
    Device& kernel = owner().device_root();
    // Binding fills every form from the kernel, so the controls show real values only from here
    // on.
    presenter_.bind(&owner(), &kernel);
    // A language chosen elsewhere (the Languages menu, the console) shows here too.
    listeners().listen(kernel, "language", [this](const SignalArgs&) {
        // A refill repaints the language row from the kernel's current choice.
        presenter_.device_boxes().box("Language").form.refill();
    });
}

void SettingsWindow::select_svg_entry(int entry) {
    // SetSelection raises no wxEVT_CHOICE, so a presenter-driven change does not echo back as a
    // user choice.
    if (svg_->GetSelection() != entry)
        svg_->SetSelection(entry);
}

std::shared_ptr<Object> make_settings_window(Device& device, const OpenArgs& args) {
    return make_window<SettingsWindow>(device, args);
}

// --- Rotary ---

RotarySettings::RotarySettings(Device&, const OpenArgs& args)
    : ToolWindow(window_names::Rotary, args)
    , presenter_(*this) {
    ToolFrame* frame = this->frame();
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Row 0 of the rotary form is shown in a 12-point font.
    controls_ = std::make_unique<SettingControls>(panel, presenter_.form());
    const wxFont big(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                     "Segoe UI");
    controls_->control(0)->SetFont(big);
    sizer->Add(controls_->sizer(), 0, wxEXPAND | wxALL, 4);
    sizer->AddSpacer(12);

    // Controls the rotary attachment will use; none of them does anything yet.
    auto* loop = new wxCheckBox(panel, wxID_ANY, tr("Field Loop"));
    // GTK takes a font given before the frame is shown only once it draws the control, so the
    // size it reports is still the default font's, and the larger text would get less room
    // than it needs (a Gtk-CRITICAL on every open): the size grows by what the text does.
    const wxSize plain_size = loop->GetBestSize();
    const wxSize plain_text = loop->GetTextExtent(loop->GetLabel());
    loop->SetFont(big);
    loop->SetMinSize(plain_size + loop->GetTextExtent(loop->GetLabel()) - plain_text);
    loop->SetToolTip(tr("Use Rotary Settings"));
    sizer->Add(loop, 0, wxALL, 4);
    // The fields are narrow enough for their units to stay inside the window's usual width.
    const int field_width = panel->GetTextExtent("0000000").x;
    // Adds one titled box holding a disabled field and its unit, optionally preceded by a check
    // box, and returns that check box or null.
    const auto dead_field = [&](const char* title, const char* value, const char* tooltip,
                                const char* unit, const char* check) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel, tr(title));
        wxCheckBox* before = nullptr;
        if (check) {
            before = new wxCheckBox(box->GetStaticBox(), wxID_ANY, tr(check));
            box->Add(before, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        }
        auto* field = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, value);
        field->SetToolTip(tr(tooltip));
        field->SetMinSize(wxSize(field_width, -1));
        field->Disable();
        box->Add(field, 1, wxEXPAND);
        box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, tr(unit)), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        sizer->Add(box, 0, wxEXPAND | wxALL, 2);
        return before;
    };
    dead_field("Rotation Steps", "360.0", "Steps required for a full rotation", "steps", nullptr);
    auto* roller =
        dead_field("Roller Circumference", "50.0", "Circumference of roller", "mm", "Uses Roller");
    roller->Bind(wxEVT_CHECKBOX, [](wxCommandEvent&) {
        print_line("Event handler 'on_check_rotary_roller' not implemented!");
    });
    dead_field("Object Circumference", "50.0", "Circumference of object in rotary", "mm", nullptr);
    panel->SetSizer(sizer);
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(frame_sizer);
    // At least its usual size, and as large as its rows need (longer texts under Chinese).
    const wxSize needed = frame->ClientToWindowSize(frame_sizer->GetMinSize());
    const wxSize usual = frame->GetSize();
    frame->SetSize(std::max(usual.x, needed.x), std::max(usual.y, needed.y));
}

RotarySettings::~RotarySettings() {
    controls_.reset();
}

wxWindow* RotarySettings::control(std::string_view key) const {
    // Null when the key names no row, when the controls are gone, or when the frame has destroyed
    // that row's control.
    auto row = presenter_.form().row_of(key);
    return row && controls_ ? controls_->control(*row) : nullptr;
}

void RotarySettings::on_open(Channel&) {
    presenter_.bind(&owner());
}

void RotarySettings::enable_scales(bool enabled) {
    // The flag is stored even when the fields are not yet built; only built fields change state.
    scales_ = enabled;
    for (const char* key : {planning::job_options::scale_x.key, planning::job_options::scale_y.key})
        if (wxWindow* field = control(key))
            field->Enable(enabled);
}

std::shared_ptr<Object> make_rotary_window(Device& device, const OpenArgs& args) {
    return make_window<RotarySettings>(device, args);
}

// --- Preferences ---

PreferencesWindow::PreferencesWindow(Device&, const OpenArgs& args)
    : ToolWindow(window_names::Preferences, args)
    , presenter_({
          .update_codes =
              [this] {
                  // Each callback does nothing without a device; head then reports (0, 0).
                  if (Device* d = this->device())
                      d->execute("Update Codes");
              },
          .bed_size =
              [this](std::int64_t width, std::int64_t height) {
                  if (Device* d = this->device())
                      d->signal("bed_size", {Value(width), Value(height)});
              },
          .head = [this]() -> std::pair<double, double> {
              Device* d = this->device();
              if (!d)
                  return {0.0, 0.0};
              const auto number = [d](const char* key) {
                  auto value = d->get_attr(key);
                  // A missing attribute or a non-numeric one counts as 0.
                  return value ? value->to_real().value_or(0.0) : 0.0;
              };
              return {number("current_x"), number("current_y")};
          },
      }) {
    ToolFrame* frame = this->frame();
    auto* panel = new wxPanel(frame);
    // One row a line is too tall for one column: the board and the USB chip on the left, the
    // home, the bed and the job options on the right, so every control is in sight.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    SettingBoxes& boxes = presenter_.boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::string& title = boxes.box(i).title;
        // Two named boxes go to the left column and every other box to the right.
        wxSizer* column = title == "Board Setup" || title == "USB Settings" ? left : right;
        controls_.push_back(boxed_controls(panel, column, boxes.box(i)));
        // The button goes right under that box, in the same column.
        if (title == "Shift Home Position") {
            auto* current = new wxButton(panel, wxID_ANY, tr("Set Current"));
            current->SetToolTip(tr("Set Home Position based on the current position"));
            current->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_.set_current(); });
            column->Add(current, 0, wxALIGN_RIGHT | wxRIGHT, 6);
        }
    }
    // Both columns have proportion 1, so they split spare width evenly.
    columns->Add(left, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    panel->SetSizer(columns);
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(frame_sizer);
    // At least its usual size, and as large as its rows need.
    const wxSize needed = frame->ClientToWindowSize(frame_sizer->GetMinSize());
    const wxSize usual = frame->GetSize();
    frame->SetSize(std::max(usual.x, needed.x), std::max(usual.y, needed.y));
}

PreferencesWindow::~PreferencesWindow() {
    controls_.clear();
}

void PreferencesWindow::on_open(Channel&) {
    presenter_.bind(&owner());
}

std::shared_ptr<Object> make_preferences_window(Device& device, const OpenArgs& args) {
    return make_window<PreferencesWindow>(device, args);
}

} // namespace vantrel::gui
