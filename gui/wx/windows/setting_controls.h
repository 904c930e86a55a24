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
#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/wx.h>

namespace vantrel::gui {

class SettingControls final : public SettingFormView {
public:
    // Builds the controls on `parent` and becomes the form's view. The form outlives them.
    SettingControls(wxWindow* parent, SettingForm& form);
    ~SettingControls() override;
    SettingControls(const SettingControls&) = delete;
    SettingControls& operator=(const SettingControls&) = delete;

    wxSizer* sizer() const { return sizer_; }
    // The row's control (a wxCheckBox, a wxTextCtrl for text and numbers, a wxChoice, a
    // wxComboBox for a choice kept as its text, a wxRadioBox, a wxSlider, or the
    // wxCheckListBox its entry stands in); null once the frame has destroyed it.
    wxWindow* control(std::size_t row) const { return controls_.at(row).get(); }

    void show(std::size_t row, const Value& value) override;
    void set_enabled(bool enabled) override;
    // The note stands under the row's own tooltip.
    void explain(std::size_t row, const std::string& note) override;

private:
    void build(wxWindow* parent, std::size_t row);
    // The row's entry in the check list the CheckList rows before it opened, or a new list.
    wxWindow* check_list_entry(wxWindow* parent, std::size_t row);
    void commit_text(std::size_t row);

    SettingForm& form_;
    wxFlexGridSizer* sizer_;
    std::vector<wxWeakRef<wxWindow>> controls_;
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
