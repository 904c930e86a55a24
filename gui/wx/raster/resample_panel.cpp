/*
 * Builds the resample step's panel: the table's two check boxes, read-only width and height texts
 * with a units choice, a pixel-count text, and the step and DPI drop-downs. Both drop-downs are
 * filled from one StepDpiPair, so entry i of one goes with entry i of the other. set_operation
 * makes the ResampleRules for the step before the base binding calls fill, which copies the rules'
 * entry and units into the choices. Each user choice goes to the rules first, and the panel
 * changes its selections only as the rules' answers allow.
 */
#include "gui/windows/step_dpi_pair.h"
#include "gui/wx/raster/step_panel.h"
#include "gui/wx/text.h"

#include <wx/stattext.h>

namespace vantrel::gui {

namespace {

// `translate` chooses between translating each text and taking it as it is; the step and DPI
// numbers pass false.
wxChoice* choice_of(wxWindow* parent, const std::vector<std::string>& texts, bool translate) {
    wxArrayString items;
    for (const auto& t : texts)
        items.Add(translate ? tr(t.c_str()) : wx_text(t));
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items);
}

wxTextCtrl* read_only(wxWindow* parent, const wxString& text = wxEmptyString) {
    return new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
}

} // namespace

ResamplePanel::ResamplePanel(wxWindow* parent)
    : StepPanel(parent, panel_table(PanelKind::resample)) {
    // Check 0 goes above the width row and check 1 between the width and height rows, in that
    // order within the group.
    add_check(0);
    wxWindow* b = box();
    auto* width_row = new wxBoxSizer(wxHORIZONTAL);
    width_row->Add(new wxStaticText(b, wxID_ANY, tr("Width")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                   4);
    width_ = read_only(b);
    width_->SetToolTip(tr("Image Width"));
    width_row->Add(width_, 1, wxEXPAND);
    group()->Add(width_row, 0, wxEXPAND | wxALL, 2);
    add_check(1);
    auto* height_row = new wxBoxSizer(wxHORIZONTAL);
    height_row->Add(new wxStaticText(b, wxID_ANY, tr("Height")), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    height_ = read_only(b);
    height_->SetToolTip(tr("Image Height"));
    height_row->Add(height_, 1, wxEXPAND);
    units_ = choice_of(b, resample_units(), true);
    units_->SetSelection(0);
    height_row->Add(units_, 0, wxLEFT, 4);
    group()->Add(height_row, 0, wxEXPAND | wxALL, 2);
    // A placeholder until set_operation is given an image and writes that image's own pixel text.
    pixels_ = read_only(b, "1000 x 1000 pixels");
    group()->Add(pixels_, 0, wxEXPAND | wxALL, 2);
    group()->AddSpacer(20);
    auto* step_row = new wxBoxSizer(wxHORIZONTAL);
    step_row->Add(new wxStaticText(b, wxID_ANY, tr("Step")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  4);
    // The wizard rounds its DPI texts ("167"); the image window cuts them.
    const StepDpiPair pair(DpiRounding::round);
    step_ = choice_of(b, pair.step_texts(), false);
    step_->SetToolTip(tr("Image resample step"));
    dpi_ = choice_of(b, pair.dpi_texts(), false);
    dpi_->SetToolTip(tr("Image resample DPI at given step"));
    // Both drop-downs start on entry 1, matching each other; fill then takes the entry from the
    // rules.
    step_->SetSelection(1);
    dpi_->SetSelection(1);
    step_row->Add(step_, 0);
    step_row->Add(dpi_, 0, wxLEFT, 4);
    step_row->Add(new wxStaticText(b, wxID_ANY, tr("pixels/in")), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    group()->Add(step_row, 0, wxEXPAND | wxALL, 2);
    step_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { user_chose_step(e.GetSelection()); });
    dpi_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { user_chose_dpi(e.GetSelection()); });
    units_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { user_chose_units(e.GetSelection()); });
    Layout();
}

void ResamplePanel::set_operation(planning::ScriptStep& step, std::function<void()> changed,
                                  const elements::ElementPtr& image) {
    // Made before the base binding because that binding calls fill, which reads resample_. Each
    // binding replaces the rules, and their change callback is the panel's asked.
    resample_ = std::make_unique<ResampleRules>(step, [this] { asked(); });
    StepPanel::set_operation(step, std::move(changed), image);
    // With a null image the pixel text keeps whatever it showed before.
    if (image)
        pixels_->ChangeValue(wx_text(resample_pixels_text(*image)));
}

void ResamplePanel::fill() {
    StepPanel::fill();
    if (!resample_)
        return;
    // The step and DPI drop-downs always take the same entry, so they never disagree after a fill.
    step_->SetSelection(resample_->entry());
    dpi_->SetSelection(resample_->entry());
    units_->SetSelection(resample_->units());
    refresh_size();
}

void ResamplePanel::refresh_size() {
    // With no image or no rules there is no size to show; when resample_size gives none, the texts
    // keep their previous values.
    if (!image_ || !resample_)
        return;
    if (const auto size = resample_size(*image_, resample_->units())) {
        width_->ChangeValue(wx_text(size->width));
        height_->ChangeValue(wx_text(size->height));
    }
}

void ResamplePanel::user_chose_step(int entry) {
    // Both selections move only when choose_step returns true. The tests show choosing the entry
    // already set sends no second signal.
    if (resample_ && resample_->choose_step(entry)) {
        step_->SetSelection(entry);
        dpi_->SetSelection(entry);
    }
}

void ResamplePanel::user_chose_dpi(int entry) {
    // The rules are also given the current step selection alongside the DPI entry picked.
    if (resample_ && resample_->choose_dpi(entry, step_->GetSelection())) {
        step_->SetSelection(entry);
        dpi_->SetSelection(entry);
    }
}

void ResamplePanel::user_chose_units(int entry) {
    if (!resample_)
        return;
    // The units choice is always taken and the size texts refreshed. The tests show the step's
    // units field written without a signal.
    units_->SetSelection(entry);
    resample_->choose_units(entry);
    refresh_size();
}

} // namespace vantrel::gui
