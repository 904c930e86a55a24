#include "gui/wx/raster/step_panel.h"

#include "gui/echo_guard.h"
#include "gui/wx/text.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace vantrel::gui {

StepPanel::StepPanel(wxWindow* parent, const StepPanelSpec& spec)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
    , spec_(&spec)
    , group_(new wxStaticBoxSizer(wxVERTICAL, this, tr(spec.group.c_str()))) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(group_, 1, wxEXPAND | wxALL, 2);
    SetSizer(outer);
    checks_.assign(spec.checks.size(), nullptr);
}

wxWindow* StepPanel::box() const {
    return group_->GetStaticBox();
}

void StepPanel::add_check(std::size_t i, wxSizer* into) {
    const CheckRow& row = spec_->checks.at(i);
    auto* check = new wxCheckBox(box(), wxID_ANY, tr(row.label.c_str()));
    check->SetToolTip(tr(row.tooltip.c_str()));
    check->SetValue(row.initial);
    check->Enable(!row.disabled);
    check->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent& e) { user_ticked(i, e.IsChecked()); });
    (into ? into : group_)->Add(check, 0, wxALL, 2);
    checks_[i] = check;
}

void StepPanel::add_reset(wxSizer* into) {
    if (spec_->reset_tooltip.empty())
        return;
    reset_ = new wxButton(box(), wxID_ANY, tr("Reset"));
    reset_->SetToolTip(tr(spec_->reset_tooltip.c_str()));
    reset_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { user_reset(); });
    (into ? into : group_)->Add(reset_, 0, wxALL, 2);
}

void StepPanel::add_sliders() {
    for (std::size_t i = 0; i < spec_->sliders.size(); ++i) {
        const SliderRow& row = spec_->sliders[i];
        auto* inner = new wxStaticBoxSizer(wxHORIZONTAL, box(), tr(row.group.c_str()));
        wxWindow* box = inner->GetStaticBox();
        auto* slider = new wxSlider(box, wxID_ANY, row.initial, row.min, row.max);
        auto* text = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_READONLY);
        if (!row.slider_tooltip.empty())
            slider->SetToolTip(tr(row.slider_tooltip.c_str()));
        if (!row.text_tooltip.empty())
            text->SetToolTip(tr(row.text_tooltip.c_str()));
        slider->Bind(wxEVT_SLIDER,
                     [this, i](wxCommandEvent& e) { user_moved_slider(i, e.GetInt()); });
        inner->Add(slider, 5, wxEXPAND);
        inner->Add(text, 1, wxEXPAND);
        group_->Add(inner, 0, wxEXPAND | wxALL, 2);
        sliders_.push_back(slider);
        slider_texts_.push_back(text);
    }
}

void StepPanel::set_operation(planning::ScriptStep& step, std::function<void()> changed,
                              const elements::ElementPtr& image) {
    changed_ = std::move(changed);
    image_ = image;
    rules_ = std::make_unique<StepPanelRules>(*spec_, step, [this] { asked(); });
    fill();
}

void StepPanel::fill() {
    if (!rules_)
        return;
    EchoGuard filling(filling_);
    for (std::size_t i = 0; i < checks_.size(); ++i)
        if (checks_[i])
            checks_[i]->SetValue(rules_->checked(i));
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        sliders_[i]->SetValue(rules_->position(i));
        slider_texts_[i]->ChangeValue(wx_text(rules_->text(i)));
    }
    if (spec_->kind == PanelKind::basic && !checks_.empty() && checks_[0])
        checks_[0]->SetLabel(wx_text(basic_enable_label(rules_->step(), tr_utf8("Enable %s"))));
}

void StepPanel::user_moved_slider(std::size_t i, int position) {
    if (filling_ || !rules_)
        return;
    sliders_.at(i)->SetValue(position);
    std::vector<int> positions;
    for (wxSlider* s : sliders_)
        positions.push_back(s->GetValue());
    rules_->slider_moved(i, positions);
    EchoGuard filling(filling_);
    for (std::size_t k = 0; k < sliders_.size(); ++k)
        slider_texts_[k]->ChangeValue(wx_text(rules_->text(k)));
}

void StepPanel::user_ticked(std::size_t i, bool ticked) {
    if (filling_ || !rules_)
        return;
    checks_.at(i)->SetValue(ticked);
    rules_->check_changed(i, ticked);
}

void StepPanel::user_reset() {
    if (!rules_)
        return;
    rules_->reset();
    fill();
}

namespace {

// The members whose controls are all in their table.
class TablePanel final : public StepPanel {
public:
    TablePanel(wxWindow* parent, PanelKind kind)
        : StepPanel(parent, panel_spec(kind)) {
        add_check(0);
        if (kind == PanelKind::halftone) {
            add_reset();
            group()->AddSpacer(20);
            add_check(1);
        } else {
            for (std::size_t i = 1; i < spec().checks.size(); ++i)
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
            choice->Disable();
            group()->Add(choice, 0, wxEXPAND | wxALL, 2);
        }
        if (kind == PanelKind::crop) {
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
        if (!HasCapture())
            CaptureMouse();
        press(e.GetX(), e.GetY());
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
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
    for (const auto& s : editor_->curve())
        dc.DrawLine(wxRound(s.x0), wxRound(s.y0), wxRound(s.x1), wxRound(s.y1));
}

void ToneCurveField::press(int x, int y) {
    if (editor_ && editor_->press(x, y))
        redraw();
}

void ToneCurveField::drag(int x, int y) {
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
    : StepPanel(parent, panel_spec(PanelKind::tone))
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
    editor_ = std::make_unique<ToneCurveEditor>(step);
    StepPanel::set_operation(step, std::move(changed), image);
    field_->bind(editor_.get(), [this] { asked(); });
}

void ToneCurvePanel::fill() {
    StepPanel::fill();
    if (field_)
        field_->redraw();
}

} // namespace vantrel::gui
