/*
 * Shows and edits one laser operation through the `OperationProperty` presenter. The presenter
 * owns the setting boxes, and this window builds one `SettingControls` per box, indexed by the
 * `Box` enum. The presenter drives the widgets back through the view methods: kind, kind effects,
 * colour, the advanced panel and enabled states. It reports edits through hooks that signal the
 * device or set its root's raster direction. The operation from the open arguments is shown on
 * open, and `restore` shows the one it is given.
 */
#include "gui/wx/windows/operation_property_window.h"

#include "gui/window_names.h"
#include "gui/windows/property_target.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/property_support.h"
#include "gui/wx/windows/window_factories.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/statbox.h>

namespace vantrel::gui {

namespace {

// The boxes of OperationProperty::boxes(), by their place.
enum Box : std::size_t {
    // These places must match the order of `OperationProperty::boxes()`, since `controls_` and
    // `boxes.box()` share the index.
    LAYER,
    SPEED,
    POWER,
    RASTER,
    START_PREFERENCE,
    OPTIONS,
    SPEEDCODE,
    PPI,
    PASSES,
};

elements::OperationPtr operation_of(const OpenArgs& args) {
    return property_target<elements::LaserOperation>(args, window_names::OperationProperty,
                                                     "an operation");
}

} // namespace

OperationPropertyWindow::OperationPropertyWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::OperationProperty, args)
    , initial_(operation_of(args)) {
    // Each hook looks the device up when it runs and does nothing if there is none.
    OperationProperty::Hooks hooks;
    hooks.changed = [this](const elements::OperationPtr& op) {
        if (Device* d = this->device())
            d->signal("element_property_update", {Value(op)});
    };
    hooks.direction_chosen = [this](std::int64_t direction) {
        if (Device* d = this->device())
            d->device_root().set_attr("raster_direction", Value(direction));
    };
    // The presenter must exist before `build`, which reads its boxes.
    presenter_ = std::make_unique<OperationProperty>(static_cast<OperationPropertyView&>(*this),
                                                     prompts_of(device), std::move(hooks));
    build();
}

OperationPropertyWindow::~OperationPropertyWindow() {
    // The destructor body runs before any member or base is destroyed, so the controls go while
    // the presenter's forms and the frame still exist.
    controls_.clear();
}

// Windows in `before` are moved into the static box and lined up above the box's rows. The
// returned panel's sizer is the static box sizer, which `controls_in` and the start box cast back
// to.
wxPanel* OperationPropertyWindow::add_box(wxWindow* parent, wxSizer* sizer, const char* title,
                                          const std::vector<wxWindow*>& before) {
    auto* panel = new wxPanel(parent);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, tr(title));
    if (!before.empty()) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : before) {
            w->Reparent(box->GetStaticBox());
            line->Add(w, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        }
        box->Add(line, 0, wxALL, 2);
    }
    panel->SetSizer(box);
    sizer->Add(panel, 0, wxEXPAND | wxALL, 2);
    return panel;
}

void OperationPropertyWindow::build() {
    ToolFrame* frame = this->frame();
    auto* root = new wxPanel(frame);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    SettingBoxes& boxes = presenter_->boxes();
    // One slot per box, filled by index below. A slot stays empty only if no box is built for it.
    controls_.resize(boxes.size());

    // This cast relies on `panel` coming from `add_box`.
    const auto controls_in = [&](wxPanel* panel, std::size_t index) {
        auto* box = static_cast<wxStaticBoxSizer*>(panel->GetSizer());
        controls_[index] =
            std::make_unique<SettingControls>(box->GetStaticBox(), boxes.box(index).form);
        box->Add(controls_[index]->sizer(), 0, wxEXPAND | wxALL, 2);
    };

    colour_ = new wxButton(root, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(32, 24));
    colour_->SetToolTip(tr("Change/View color of this layer"));
    kind_ = new wxChoice(root, wxID_ANY);
    for (const char* kind : OPERATION_KINDS)
        kind_->Append(tr(kind));
    kind_->SetToolTip(tr("Default Operation Mode Type"));
    controls_in(add_box(root, left, "Layer", {colour_, kind_}), LAYER);

    auto* numbers = new wxBoxSizer(wxHORIZONTAL);
    controls_in(add_box(root, numbers, "Speed (mm/s)"), SPEED);
    controls_in(add_box(root, numbers, "Power (ppi)"), POWER);
    left->Add(numbers, 0, wxEXPAND);

    raster_panel_ = new wxPanel(root);
    auto* raster = new wxBoxSizer(wxVERTICAL);
    controls_in(add_box(raster_panel_, raster, "Raster"), RASTER);
    wxPanel* start = add_box(raster_panel_, raster, "Start Preference");
    auto* start_box = static_cast<wxStaticBoxSizer*>(start->GetSizer());
    auto* start_line = new wxBoxSizer(wxHORIZONTAL);
    // Built by hand rather than with `controls_in` so the preview can sit beside the start
    // controls on one line.
    controls_[START_PREFERENCE] = std::make_unique<SettingControls>(
        start_box->GetStaticBox(), boxes.box(START_PREFERENCE).form);
    preview_ = new wxPanel(start_box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(120, 90));
    // The paint style and the buffered paint DC skip the background erase, so redraws do not
    // flicker.
    preview_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    preview_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint_preview(); });
    // `Skip` lets layout go on, and the preview is redrawn because its segments are scaled to the
    // panel's size.
    preview_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        redraw_preview();
    });
    start_line->Add(controls_[START_PREFERENCE]->sizer(), 0, wxALL, 2);
    start_line->Add(preview_, 1, wxEXPAND | wxALL, 2);
    start_box->Add(start_line, 1, wxEXPAND);
    raster_panel_->SetSizer(raster);
    left->Add(raster_panel_, 0, wxEXPAND);

    auto* options = new wxPanel(root);
    auto* options_sizer = new wxBoxSizer(wxVERTICAL);
    controls_[OPTIONS] = std::make_unique<SettingControls>(options, boxes.box(OPTIONS).form);
    options_sizer->Add(controls_[OPTIONS]->sizer(), 0, wxALL, 4);
    options->SetSizer(options_sizer);
    left->Add(options, 0, wxEXPAND);

    advanced_panel_ = new wxPanel(root);
    auto* advanced = new wxBoxSizer(wxVERTICAL);
    controls_in(add_box(advanced_panel_, advanced, "Speedcode Advanced"), SPEEDCODE);
    controls_in(add_box(advanced_panel_, advanced, "PPI Advanced"), PPI);
    controls_in(add_box(advanced_panel_, advanced, "Passes"), PASSES);
    advanced_panel_->SetSizer(advanced);
    // Stays hidden until the presenter calls `show_advanced`.
    advanced_panel_->Hide();

    columns->Add(left, 0, wxEXPAND);
    columns->Add(advanced_panel_, 1, wxEXPAND);
    root->SetSizer(columns);
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(root, 1, wxEXPAND);
    frame->SetSizer(frame_sizer);
    frame->Centre();

    kind_->Bind(wxEVT_CHOICE,
                [this](wxCommandEvent&) { presenter_->kind_chosen(kind_->GetSelection()); });
    colour_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->colour_clicked(); });
}

// Boxes are searched in order, and the first form with the key wins. The result is null when no
// form has the key or that box's controls are not built.
wxWindow* OperationPropertyWindow::control(std::string_view key) const {
    SettingBoxes& boxes = presenter_->boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (auto row = boxes.box(i).form.row_of(key))
            return controls_[i] ? controls_[i]->control(*row) : nullptr;
    return nullptr;
}

void OperationPropertyWindow::on_open(Channel&) {
    presenter_->show(initial_);
    // Dropped after the first show; later operations arrive through `restore`.
    initial_.reset();
    kind_->SetFocus();
}

void OperationPropertyWindow::restore(const OpenArgs& args) {
    presenter_->show(operation_of(args));
    if (ToolFrame* frame = this->frame())
        frame->Layout();
    redraw_preview();
}

void OperationPropertyWindow::show_kind(int index) {
    kind_->SetSelection(index);
}

void OperationPropertyWindow::show_kind_effects(const KindEffects& effects) {
    effects_ = effects;
    raster_panel_->Show(effects.raster_box_shown);
    if (auto* step = dynamic_cast<wxTextCtrl*>(control("raster_step"))) {
        step->Enable(effects.raster_step_enabled);
        // In pass-through mode the step field shows that text in place of a number.
        if (effects.raster_step_pass_through)
            step->ChangeValue(tr("Pass Through"));
    }
    if (wxWindow* w = control("dratio_custom"))
        w->Enable(effects.dratio_custom_enabled);
    if (wxWindow* w = control("dratio"))
        w->Enable(effects.dratio_enabled);
    // The last values passed to `enable_acceleration` and `enable_passes` are applied again, since
    // a kind change could otherwise leave these controls in a different state.
    if (wxWindow* w = control("acceleration"))
        w->Enable(acceleration_);
    if (wxWindow* w = control("passes"))
        w->Enable(passes_);
    // A refill enables every control of a bound form: the shown-only ones go grey again.
    SettingBoxes& boxes = presenter_->boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (const auto& row : boxes.box(i).form.rows())
            if (operation_row_shown_only(row.key))
                if (wxWindow* w = control(row.key))
                    w->Disable();
    fit_frame();
}

void OperationPropertyWindow::fit_frame() {
    ToolFrame* frame = this->frame();
    if (!frame)
        return;
    // The raster box's rows do not fit the usual height: below them "Advanced" would be cut.
    const int needed = frame->ClientToWindowSize(frame->GetSizer()->GetMinSize()).y;
    // The width follows `size_`, and the height grows only as needed. With `size_.height` 420 and
    // a needed height of 500, the frame becomes 500 tall.
    frame->SetSize(size_.width, std::max(size_.height, needed));
    frame->Layout();
}

void OperationPropertyWindow::show_colour(std::optional<geom::Color> colour) {
    if (colour)
        colour_->SetBackgroundColour(wxColour(colour->red(), colour->green(), colour->blue()));
    else
        colour_->SetBackgroundColour(wxNullColour);
    colour_->Refresh();
}

void OperationPropertyWindow::show_advanced(bool shown, FrameSize size) {
    advanced_panel_->Show(shown);
    // The size is kept so later kind changes fit the frame to it too.
    size_ = size;
    fit_frame();
}

void OperationPropertyWindow::enable_acceleration(bool enabled) {
    acceleration_ = enabled;
    if (wxWindow* w = control("acceleration"))
        w->Enable(enabled);
}

void OperationPropertyWindow::enable_passes(bool enabled) {
    passes_ = enabled;
    if (wxWindow* w = control("passes"))
        w->Enable(enabled);
}

void OperationPropertyWindow::redraw_preview() {
    if (preview_)
        preview_->Refresh();
}

void OperationPropertyWindow::paint_preview() {
    wxAutoBufferedPaintDC dc(preview_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxSize size = preview_->GetClientSize();
    // If no graphics context can be made, only the white background is drawn.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetPen(wxPen(*wxBLACK, 2));
    wxGraphicsPath path = gc->CreatePath();
    // At least 1×1 is passed, so a collapsed preview still gives the presenter a positive size.
    for (const auto& s : presenter_->preview(std::max(size.x, 1), std::max(size.y, 1))) {
        path.MoveToPoint(s.x0, s.y0);
        path.AddLineToPoint(s.x1, s.y1);
    }
    gc->StrokePath(path);
}

std::shared_ptr<Object> make_operation_property_window(Device& device, const OpenArgs& args) {
    return make_window<OperationPropertyWindow>(device, args);
}

} // namespace vantrel::gui
