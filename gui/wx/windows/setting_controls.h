#pragma once
// Setting rows as toolkit controls: a label, the control and the unit per row, in a two- or
// three-column grid. The controls only show and report; the form decides. A filled value never
// counts as an edit.
//
//     SettingControls controls(panel, form);   // form: a SettingForm the window keeps
//     sizer->Add(controls.sizer(), 0, wxEXPAND);
//     form.bind(&device);
#include "gui/windows/setting_form.h"

#include <memory>
#include <vector>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/wx.h>

namespace vantrel::gui {

class SettingControls final : public SettingFormView {
public:
    // Builds the controls on `parent` and becomes the form's view. The form outlives them.
    SettingControls(wxWindow* parent, SettingForm& form);
    // For a window that lays the rows out itself: build_row() makes each row's control where
    // the window wants it, and attach() then makes these controls the form's view.
    explicit SettingControls(SettingForm& form);
    ~SettingControls() override;
    SettingControls(const SettingControls&) = delete;
    SettingControls& operator=(const SettingControls&) = delete;

    wxSizer* sizer() const { return sizer_; }
    // The row's control (a wxCheckBox, a wxTextCtrl for text and numbers, a wxChoice, a
    // wxComboBox for a choice kept as its text, a wxRadioBox, a wxSlider, or the
    // wxCheckListBox its entry stands in); null once the frame has destroyed it or before
    // build_row() made it.
    wxWindow* control(std::size_t row) const { return controls_.at(row).get(); }
    // A ReadOutSlider's read-out; null for other rows.
    wxTextCtrl* readout(std::size_t row) const { return readouts_.at(row).get(); }

    // The row's control on `parent` (any kind but CheckList), its check box carrying the row's
    // label; a ReadOutSlider's read-out is made on the same parent. Each row once, in any order.
    wxWindow* build_row(wxWindow* parent, std::size_t row);
    void attach();
    // The row's control stays disabled whatever the form says.
    void keep_disabled(std::size_t row);
    // What the row's control now shows, taken as the user's edit (a check box's tick, a
    // slider's position, a field's text), as its own event takes it.
    void commit(std::size_t row);

    void show(std::size_t row, const Value& value) override;
    void set_enabled(bool enabled) override;
    // The note stands under the row's own tooltip.
    void explain(std::size_t row, const std::string& note) override;

private:
    void build(wxWindow* parent, std::size_t row);
    // The row's control (and read-out), bound to the form; `caption` puts the label on a check
    // box.
    wxWindow* make_control(wxWindow* parent, std::size_t row, bool caption);
    // Every read-out shows its row's value again (an edit may have written other rows).
    void show_readouts();
    // The row's entry in the check list the CheckList rows before it opened, or a new list.
    wxWindow* check_list_entry(wxWindow* parent, std::size_t row);
    void commit_text(std::size_t row);

    SettingForm& form_;
    wxFlexGridSizer* sizer_;
    std::vector<wxWeakRef<wxWindow>> controls_;
    std::vector<wxWeakRef<wxTextCtrl>> readouts_;
    std::vector<bool> kept_disabled_;
    // A CheckList row's entry in its list; -1 for other rows.
    std::vector<int> entries_;
    // The rows of the check list still open for entries, in the list's order.
    std::shared_ptr<std::vector<std::size_t>> list_rows_;
    int grid_rows_ = 0;
    bool filling_ = false;
    // False once these rows are gone: the controls' handlers then do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantrel::gui
