/*
 * Implements the shared step panel, its table-only member and the tone curve panel. The base
 * builds a titled group and sorts the table's rows into check rows and slider rows. Members place
 * those rows with the add_* helpers in their constructors and add any controls of their own.
 * Binding runs set_operation, then StepForm::bind, then fill. The user_* handlers set a control's
 * value and commit its row through SettingControls, and the form's callback, asked, passes changes
 * on to `changed_`.
 */
#include "gui/wx/raster/step_panel.h"

#include "gui/wx/text.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace vantrel::gui {

// form_ is given asked as its change callback and controls_ is built over form_'s form, so form_
// must be initialised first, as its declaration order makes it.
StepPanel::StepPanel(wxWindow* parent, const StepPanelTable& table)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
    , table_(&table)
    , form_(table, [this] { asked(); })
    , controls_(form_.form())
    , group_(new wxStaticBoxSizer(wxVERTICAL, this, tr(table.group.c_str()))) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(group_, 1, wxEXPAND | wxALL, 2);
    SetSizer(outer);
    // ReadOutSlider rows go to slider_rows_ and all others to check_rows_, keeping table order:
    // rows [check, slider, check] give check_rows_ {0, 2} and slider_rows_ {1}.
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        (table.rows[row].kind == ControlKind::ReadOutSlider ? slider_rows_ : check_rows_)
            .push_back(row);
}

wxWindow* StepPanel::box() const {
    return group_->GetStaticBox();
}

wxCheckBox* StepPanel::check(std::size_t i) const {
    // at() throws std::out_of_range for an index past the count; the cast gives null when the
    // row's control is not a check box.
    return dynamic_cast<wxCheckBox*>(controls_.control(check_rows_.at(i)));
}

wxSlider* StepPanel::slider(std::size_t i) const {
    return dynamic_cast<wxSlider*>(controls_.control(slider_rows_.at(i)));
}

wxTextCtrl* StepPanel::slider_text(std::size_t i) const {
    return controls_.readout(slider_rows_.at(i));
}

void StepPanel::add_check(std::size_t i, wxSizer* into) {
    // The row is built with the group's box as parent, and a row whose key is in the table's fixed
    // list is kept disabled.
    const std::size_t row = check_rows_.at(i);
    wxWindow* check = controls_.build_row(box(), row);
    const auto& fixed = table_->fixed;
    if (std::find(fixed.begin(), fixed.end(), table_->rows[row].key) != fixed.end())
        controls_.keep_disabled(row);
    (into ? into : group_)->Add(check, 0, wxALL, 2);
}

void StepPanel::add_reset(wxSizer* into) {
    // A table with no reset tooltip gets no button, and reset_button() then stays null.
    if (table_->reset_tooltip.empty())
        return;
    reset_ = new wxButton(box(), wxID_ANY, tr("Reset"));
    reset_->SetToolTip(tr(table_->reset_tooltip.c_str()));
    reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { user_reset(); });
    (into ? into : group_)->Add(reset_, 0, wxALL, 2);
}

void StepPanel::add_sliders() {
    for (const std::size_t row : slider_rows_) {
        // Each slider sits in its own horizontal group titled with the row's label; the weights 5
        // and 1 give the slider five sixths of the row.
        auto* inner =
            new wxStaticBoxSizer(wxHORIZONTAL, box(), tr(table_->rows[row].label.c_str()));
        wxWindow* slider = controls_.build_row(inner->GetStaticBox(), row);
        inner->Add(slider, 5, wxEXPAND);
        inner->Add(controls_.readout(row), 1, wxEXPAND);
        group_->Add(inner, 0, wxEXPAND | wxALL, 2);
    }
}

void StepPanel::set_operation(planning::ScriptStep& step, std::function<void()> changed,
                              const elements::ElementPtr& image) {
    changed_ = std::move(changed);
    image_ = image;
    // The controls are attached only on the first binding, while the form has no step yet; later
    // bindings only rebind the form.
    if (!form_.step())
        controls_.attach();
    form_.bind(&step);
    fill();
}

void StepPanel::fill() {
    const planning::ScriptStep* step = form_.step();
    if (!step)
        return;
    // Only the basic panel relabels its enable box from the step, e.g. "Enable edge_enhance";
    // other kinds keep their table label.
    if (table_->kind == PanelKind::basic)
        if (wxCheckBox* enable = check(0))
            enable->SetLabel(wx_text(basic_enable_label(*step, tr_utf8("Enable %s"))));
}

void StepPanel::user_moved_slider(std::size_t i, int position) {
    if (wxSlider* moved = slider(i)) {
        // wxSlider::SetValue sends no event, so the row is committed explicitly for the change to
        // reach the step.
        moved->SetValue(position);
        controls_.commit(slider_rows_.at(i));
    }
}

void StepPanel::user_ticked(std::size_t i, bool ticked) {
    if (wxCheckBox* box = check(i)) {
        box->SetValue(ticked);
        controls_.commit(check_rows_.at(i));
    }
}

void StepPanel::user_reset() {
    // Without a bound step there is nothing to reset.
    if (!form_.step())
        return;
    form_.reset();
    fill();
}

namespace {

// The members whose controls are all in their table.
class TablePanel final : public StepPanel {
public:
    TablePanel(wxWindow* parent, PanelKind kind)
        : StepPanel(parent, panel_table(kind)) {
        add_check(0);
        // Halftone places only two check boxes, with the reset button and a spacer between them;
        // other kinds place every check box and then reset.
        if (kind == PanelKind::halftone) {
            add_reset();
            group()->AddSpacer(20);
            add_check(1);
        } else {
            for (std::size_t i = 1; i < check_count(); ++i)
                add_check(i);
            add_reset();
        }
        add_sliders();
        if (kind == PanelKind::dither) {
            std::vector<wxString> choices;
            for (const auto& c : dither_choices())
                choices.push_back(tr(c.c_str()));
            auto* choice = new wxChoice(box(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        static_cast<int>(choices.size()), choices.data());
            choice->SetToolTip(tr("Select dither algorithm to use"));
            choice->SetSelection(0);
            // Shown at its first entry and disabled; nothing here links it to the step.
            choice->Disable();
            group()->Add(choice, 0, wxEXPAND | wxALL, 2);
        }
        if (kind == PanelKind::crop) {
            // A plain white 256 by 256 panel standing for the crop field, with no handlers.
            auto* field = new wxPanel(box(), wxID_ANY, wxDefaultPosition, wxSize(256, 256));
            field->SetToolTip(tr("Crop field"));
            field->SetBackgroundColour(*wxWHITE);
            group()->Add(field, 1, wxEXPAND | wxALL, 2);
        }
        Layout();
    }
};

} // namespace

StepPanel* make_step_panel(wxWindow* parent, const std::string& step_name) {
    // Tone and resample have their own classes; every other kind, basic included, gets TablePanel.
    switch (const PanelKind kind = panel_kind(step_name)) {
    case PanelKind::tone:
        return new ToneCurvePanel(parent);
    case PanelKind::resample:
        return new ResamplePanel(parent);
    default:
        return new TablePanel(parent, kind);
    }
}

// ---- The tone curve ----

ToneCurveField::ToneCurveField(wxWindow* parent)
    : OffscreenPanel(parent, wxID_ANY, wxSize(256, 256), wxTAB_TRAVERSAL) {
    SetMinSize(wxSize(256, 256));
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // The press takes the mouse so the drag keeps arriving when the pointer leaves the field.
        if (!HasCapture())
            CaptureMouse();
        press(e.GetX(), e.GetY());
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        // Motion without capture, that is without a press, is ignored.
        if (HasCapture())
            drag(e.GetX(), e.GetY());
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        if (HasCapture())
            ReleaseMouse();
        release();
    });
    // The capture taken by the press ends with it, also when another window takes the mouse.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { release(); });
}

void ToneCurveField::bind(ToneCurveEditor* editor, std::function<void()> changed) {
    editor_ = editor;
    changed_ = std::move(changed);
    redraw();
}

void ToneCurveField::draw(wxDC& dc) {
    if (!editor_)
        return;
    dc.SetPen(*wxBLACK_PEN);
    // Each segment of the editor's curve is drawn with its ends rounded to whole pixels.
    for (const auto& s : editor_->curve())
        dc.DrawLine(wxRound(s.x0), wxRound(s.y0), wxRound(s.x1), wxRound(s.y1));
}

// Redrawn only when the editor reports that the press took a point.
void ToneCurveField::press(int x, int y) {
    if (editor_ && editor_->press(x, y))
        redraw();
}

void ToneCurveField::drag(int x, int y) {
    // Only a drag the editor reports as a move signals a change and redraws.
    if (!editor_ || !editor_->drag(x, y))
        return;
    if (changed_)
        changed_();
    redraw();
}

void ToneCurveField::release() {
    if (editor_)
        editor_->release();
}

ToneCurvePanel::ToneCurvePanel(wxWindow* parent)
    : StepPanel(parent, panel_table(PanelKind::tone))
    , field_(nullptr) {
    // The controls beside the field rather than above it: the field alone is as tall as the
    // room under the preview, and the group box stays whole inside it.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* controls = new wxBoxSizer(wxVERTICAL);
    add_check(0, controls);
    add_reset(controls);
    row->Add(controls, 0, 0, 0);
    field_ = new ToneCurveField(box());
    row->Add(field_, 0, wxALL, 2);
    group()->Add(row, 0, 0, 0);
    Layout();
}

void ToneCurvePanel::set_operation(planning::ScriptStep& step, std::function<void()> changed,
                                   const elements::ElementPtr& image) {
    // Made before the base binding, whose fill redraws the field; the field is bound to the new
    // editor afterwards, and its bind redraws again.
    editor_ = std::make_unique<ToneCurveEditor>(step);
    StepPanel::set_operation(step, std::move(changed), image);
    // Drags reach the wizard through asked, which forwards them to the panel's `changed_`.
    field_->bind(editor_.get(), [this] { asked(); });
}

void ToneCurvePanel::fill() {
    StepPanel::fill();
    if (field_)
        field_->redraw();
}

} // namespace vantrel::gui
