#pragma once
// The raster wizard's step panels: one family over the tables of gui/raster/step_panels.h.
// Each lays out the controls the shared setting controls build for its table's rows inside a
// titled group (sliders in inner groups, the slider five sixths of the row and its read-out one
// sixth), and once bound to a step of the wizard's copy of the script it shows that step and
// writes the user's changes into it, asking for a new picture through `changed`. Filling the
// controls never counts as a change.
#include "gui/raster/resample_rules.h"
#include "gui/raster/step_panels.h"
#include "gui/raster/tone_curve_editor.h"
#include "gui/wx/offscreen_panel.h"
#include "gui/wx/windows/setting_controls.h"
#include "kernel/elements/element.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

namespace vantrel::gui {

class StepPanel : public wxPanel {
public:
    StepPanel(wxWindow* parent, const StepPanelTable& table);

    // Binds the panel to one step (which outlives the panel or its next binding) and sets every
    // control from it; `image` (may be null) is the picture being prepared.
    virtual void set_operation(planning::ScriptStep& step, std::function<void()> changed,
                               const elements::ElementPtr& image);

    PanelKind kind() const { return table_->kind; }
    const StepPanelTable& table() const { return *table_; }

    // The controls, as the tests reach them: the table's i-th check box and i-th slider (null
    // when the panel left it out); what the user does to them goes through the handlers below.
    wxCheckBox* check(std::size_t i) const;
    wxSlider* slider(std::size_t i) const;
    wxTextCtrl* slider_text(std::size_t i) const;
    wxButton* reset_button() const { return reset_; }

    void user_moved_slider(std::size_t i, int position);
    void user_ticked(std::size_t i, bool ticked);
    void user_reset();

protected:
    // The group's sizer and its box (the parent of the group's controls), for a member's own
    // controls.
    wxSizer* group() const { return group_; }
    std::size_t check_count() const { return check_rows_.size(); }
    wxWindow* box() const;
    // Into the group, or into `into` (a sizer inside the group's box).
    void add_check(std::size_t i, wxSizer* into = nullptr);
    void add_reset(wxSizer* into = nullptr);
    void add_sliders();
    // Sets the controls outside the table from the step (the rows show themselves).
    virtual void fill();
    void asked() {
        if (changed_)
            changed_();
    }

    const StepPanelTable* table_;
    StepForm form_;
    SettingControls controls_;
    std::function<void()> changed_;
    elements::ElementPtr image_;

private:
    wxStaticBoxSizer* group_;
    // The table's rows of check boxes and of sliders, in the table's order.
    std::vector<std::size_t> check_rows_;
    std::vector<std::size_t> slider_rows_;
    wxButton* reset_ = nullptr;
};

// A panel for the step of that name ("resample", "tone", ...; any other the basic one).
StepPanel* make_step_panel(wxWindow* parent, const std::string& step_name);

// The tone curve's field: the step's table drawn black on white in an off-screen picture of
// the field's size; a left drag moves the nearest control point.
class ToneCurveField final : public OffscreenPanel {
public:
    explicit ToneCurveField(wxWindow* parent);
    void bind(ToneCurveEditor* editor, std::function<void()> changed);
    // The mouse, as the tests drive it: field coordinates.
    void press(int x, int y);
    void drag(int x, int y);
    void release();

private:
    void draw(wxDC& dc) override;

    ToneCurveEditor* editor_ = nullptr;
    std::function<void()> changed_;
};

class ToneCurvePanel final : public StepPanel {
public:
    explicit ToneCurvePanel(wxWindow* parent);
    void set_operation(planning::ScriptStep& step, std::function<void()> changed,
                       const elements::ElementPtr& image) override;
    ToneCurveField* field() const { return field_; }

protected:
    void fill() override;

private:
    ToneCurveField* field_;
    std::unique_ptr<ToneCurveEditor> editor_;
};

class ResamplePanel final : public StepPanel {
public:
    explicit ResamplePanel(wxWindow* parent);
    void set_operation(planning::ScriptStep& step, std::function<void()> changed,
                       const elements::ElementPtr& image) override;

    wxChoice* step_choice() const { return step_; }
    wxChoice* dpi_choice() const { return dpi_; }
    wxChoice* units_choice() const { return units_; }
    wxTextCtrl* width_text() const { return width_; }
    wxTextCtrl* height_text() const { return height_; }
    wxTextCtrl* pixels_text() const { return pixels_; }

    void user_chose_step(int entry);
    void user_chose_dpi(int entry);
    void user_chose_units(int entry);

protected:
    void fill() override;

private:
    void refresh_size();

    std::unique_ptr<ResampleRules> resample_;
    wxTextCtrl* width_;
    wxTextCtrl* height_;
    wxTextCtrl* pixels_;
    wxChoice* units_;
    wxChoice* step_;
    wxChoice* dpi_;
};

} // namespace vantrel::gui
