/*
 * Turns a SettingForm's rows into toolkit controls and keeps both in step. The grid constructor
 * builds every row, in order, into a three-column flex grid of label, control and unit or
 * read-out, and attaches at once. The form-only constructor leaves empty slots, which the window
 * fills through build_row before calling attach. User events reach the form through commit,
 * commit_text or edit_choice. The form paints back through show, set_enabled and explain, under an
 * EchoGuard on filling_ so the handlers ignore the events the painting raises. Each handler holds
 * the shared alive_ flag, which the destructor clears.
 */
#include "gui/wx/windows/setting_controls.h"

#include "gui/echo_guard.h"
#include "gui/windows/slider_row.h"
#include "gui/wx/text.h"
#include "kernel/base/textform.h"

#include <climits>
#include <cmath>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vantrel::gui {
namespace {

// An absent limit gives `otherwise`. A present one is clamped into int's range before the cast, so
// a limit of 1e12 becomes INT_MAX and the conversion stays defined.
int bound(const std::optional<double>& limit, int otherwise) {
    if (!limit)
        return otherwise;
    return static_cast<int>(std::clamp(*limit, double(INT_MIN), double(INT_MAX)));
}

// Reals go through real_repr, the spelling commit_text compares the field against, so an untouched
// field is not sent as an edit again.
std::string text_of(const Value& value) {
    if (value.is_text())
        return value.as_text();
    if (value.is_real())
        return real_repr(value.as_real());
    return str_of(value);
}

} // namespace

SettingControls::SettingControls(wxWindow* parent, SettingForm& form)
    : form_(form)
    , sizer_(new wxFlexGridSizer(3, wxSize(6, 4))) {
    // Only the control column takes extra width, so labels and units keep their natural size.
    sizer_->AddGrowableCol(1, 1);
    // Rows must be built in order, because check_list_entry looks at the previous row and at
    // controls_.back().
    for (std::size_t row = 0; row < form.rows().size(); ++row)
        build(parent, row);
    // Sized only after building, because build() is what grows controls_.
    kept_disabled_.assign(controls_.size(), false);
    // Attached last, so the form's first show() finds every control already in place.
    attach();
}

SettingControls::SettingControls(SettingForm& form)
    : form_(form)
    , sizer_(nullptr) {
    const std::size_t rows = form.rows().size();
    // Null slots for every row let build_row fill them by index in any order; entries_ stays -1
    // because build_row never makes a check-list entry.
    controls_.resize(rows);
    readouts_.resize(rows);
    entries_.assign(rows, -1);
    kept_disabled_.assign(rows, false);
}

void SettingControls::attach() {
    // Row labels, choices and notes the form formats are translated through the toolkit's
    // catalogue.
    form_.set_translate([](std::string_view pattern) { return tr_utf8(pattern); });
    form_.set_view(this);
}

wxWindow* SettingControls::build_row(wxWindow* parent, std::size_t row) {
    wxWindow* control = make_control(parent, row, true);
    controls_.at(row) = control;
    return control;
}

void SettingControls::keep_disabled(std::size_t row) {
    // set_enabled reads this flag, so later enables from the form leave the row off.
    kept_disabled_.at(row) = true;
    if (wxWindow* control = controls_.at(row).get())
        control->Disable();
}

SettingControls::~SettingControls() {
    // The frame may outlive these rows and still send a focus change while it goes.
    *alive_ = false;
    // Without this the form would keep calling show() on a destroyed view.
    form_.set_view(nullptr);
}

// Consecutive CheckList rows share one wxCheckListBox. For rows A (Check), B (CheckList), C
// (CheckList), D (Text), E (CheckList): B opens a list as entry 0, C joins it as entry 1, and E
// opens a second list.
wxWindow* SettingControls::check_list_entry(wxWindow* parent, std::size_t row) {
    const bool follows_list = row > 0 && form_.rows()[row - 1].kind == ControlKind::CheckList;
    if (follows_list && list_rows_) {
        // controls_.back() is the previous row's control because build() pushes one per row; if
        // that list is already destroyed, the cast yields null and a new list opens.
        auto* list = dynamic_cast<wxCheckListBox*>(controls_.back().get());
        if (list) {
            entries_.push_back(static_cast<int>(list->Append(tr(form_.rows()[row].label.c_str()))));
            list_rows_->push_back(row);
            return list;
        }
    }
    // The handler below shares this vector, so rows appended later are heard by the same handler.
    list_rows_ = std::make_shared<std::vector<std::size_t>>(1, row);
    auto* list = new wxCheckListBox(parent, wxID_ANY);
    entries_.push_back(static_cast<int>(list->Append(tr(form_.rows()[row].label.c_str()))));
    // A toggle gives every entry's setting the state of its entry.
    list->Bind(wxEVT_CHECKLISTBOX,
               [this, alive = alive_, rows = list_rows_, list](wxCommandEvent&) {
                   // Entry i was appended for rows[i], so each checked state goes to its own row,
                   // including entries the user did not toggle.
                   if (!*alive || filling_)
                       return;
                   for (std::size_t i = 0; i < rows->size(); ++i)
                       form_.edit((*rows)[i], Value(list->IsChecked(static_cast<unsigned>(i))));
               });
    // Empty texts on both sides keep the list in the middle column of the three-column grid.
    sizer_->Add(new wxStaticText(parent, wxID_ANY, wxEmptyString));
    sizer_->Add(list, 1, wxEXPAND);
    sizer_->Add(new wxStaticText(parent, wxID_ANY, wxEmptyString));
    // grid_rows_ counts grid rows so far, which gives this row's index; the list row then takes
    // spare height.
    sizer_->AddGrowableRow(static_cast<std::size_t>(grid_rows_++), 1);
    return list;
}

void SettingControls::build(wxWindow* parent, std::size_t row) {
    const SettingRow& spec = form_.rows()[row];
    if (spec.kind == ControlKind::CheckList) {
        wxWindow* list = check_list_entry(parent, row);
        if (!spec.tooltip.empty())
            list->SetToolTip(tr(spec.tooltip.c_str()));
        controls_.emplace_back(list);
        readouts_.emplace_back(nullptr);
        return;
    }
    // Both slots are pushed before make_control, so a ReadOutSlider's readouts_.at(row) already
    // exists when it writes its read-out there.
    entries_.push_back(-1);
    readouts_.emplace_back(nullptr);
    wxWindow* control = make_control(parent, row, false);
    // The radio box carries the row's label as its own title.
    const wxString label = spec.kind == ControlKind::Radio ? wxString() : tr(spec.label.c_str());
    auto* label_text = new wxStaticText(parent, wxID_ANY, label);
    // A slider's read-out stands where a unit would.
    wxWindow* unit_text = readouts_.back().get();
    if (!unit_text)
        unit_text = new wxStaticText(parent, wxID_ANY, tr(spec.unit.c_str()));
    // The label and the unit go grey with their control, whoever disables it.
    for (wxWindow* text : {static_cast<wxWindow*>(label_text), unit_text})
        text->Bind(wxEVT_UPDATE_UI, [shown = wxWeakRef<wxWindow>(control)](wxUpdateUIEvent& event) {
            if (shown)
                event.Enable(shown->IsThisEnabled());
        });
    sizer_->Add(label_text, 0, wxALIGN_CENTER_VERTICAL);
    sizer_->Add(control, 1, wxEXPAND);
    sizer_->Add(unit_text, 0, wxALIGN_CENTER_VERTICAL);
    controls_.emplace_back(control);
    ++grid_rows_;
}

// `caption` is true only from build_row, where there is no label column, so the check box must
// carry the label itself.
wxWindow* SettingControls::make_control(wxWindow* parent, std::size_t row, bool caption) {
    const SettingRow& spec = form_.rows()[row];
    wxWindow* control = nullptr;
    switch (spec.kind) {
    case ControlKind::Radio: {
        wxArrayString captions;
        for (const auto& item : spec.choices)
            captions.Add(tr(item.c_str()));
        // The column count equals the number of choices, so all of them lie on one line.
        auto* radio = new wxRadioBox(parent, wxID_ANY, tr(spec.label.c_str()), wxDefaultPosition,
                                     wxDefaultSize, captions, static_cast<int>(captions.size()),
                                     wxRA_SPECIFY_COLS);
        radio->Bind(wxEVT_RADIOBOX, [this, alive = alive_, row, radio](wxCommandEvent&) {
            if (*alive && !filling_)
                form_.edit_choice(row, radio->GetSelection());
        });
        control = radio;
        break;
    }
    case ControlKind::CheckList:
    case ControlKind::Check: {
        // A CheckList row reaching this switch is shown as a plain check box.
        auto* box = new wxCheckBox(parent, wxID_ANY, caption ? tr(spec.label.c_str()) : wxString());
        box->Bind(wxEVT_CHECKBOX, [this, alive = alive_, row](wxCommandEvent&) {
            if (*alive)
                commit(row);
        });
        control = box;
        break;
    }
    case ControlKind::Slider: {
        // The slider starts at its minimum; an absent minimum gives 0 and an absent maximum gives
        // 100.
        auto* slider =
            new wxSlider(parent, wxID_ANY, bound(spec.min, 0), bound(spec.min, 0),
                         bound(spec.max, 100), wxDefaultPosition, wxSize(110, -1), wxSL_HORIZONTAL);
        slider->Bind(wxEVT_SLIDER, [this, alive = alive_, row](wxCommandEvent&) {
            if (*alive)
                commit(row);
        });
        control = slider;
        break;
    }
    case ControlKind::ReadOutSlider: {
        // Range and starting position come from the row's own mapping; the start is the fallback
        // value's position.
        auto* slider = new wxSlider(parent, wxID_ANY, slider_position(spec, spec.fallback),
                                    slider_low(spec), slider_high(spec));
        auto* readout = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY);
        if (!spec.readout_tooltip.empty())
            readout->SetToolTip(tr(spec.readout_tooltip.c_str()));
        slider->Bind(wxEVT_SLIDER, [this, alive = alive_, row](wxCommandEvent&) {
            if (*alive)
                commit(row);
        });
        // The slot was pushed by build() or sized by the form-only constructor, so at() finds it.
        readouts_.at(row) = readout;
        control = slider;
        break;
    }
    // A number is typed, whole or not, and read by the number fields' rule when the field is
    // left, on Enter and when its window closes; a spin box would turn a blank or a word into
    // its minimum before the rule could see it.
    case ControlKind::Integer:
    case ControlKind::Real:
    case ControlKind::Text:
    case ControlKind::Password: {
        long style = wxTE_PROCESS_ENTER | (spec.kind == ControlKind::Password ? wxTE_PASSWORD : 0);
        auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, style);
        // Enter and focus loss can both fire for one edit; commit_text's comparison makes the
        // second one a no-op.
        field->Bind(wxEVT_TEXT_ENTER, [this, alive = alive_, row](wxCommandEvent&) {
            if (*alive)
                commit_text(row);
        });
        field->Bind(wxEVT_KILL_FOCUS, [this, alive = alive_, row](wxFocusEvent& event) {
            // Skipped so the toolkit still completes its own focus change.
            event.Skip();
            if (*alive)
                commit_text(row);
        });
        control = field;
        break;
    }
    case ControlKind::Choice: {
        // A row that keeps the chosen text may hold a text outside its list (a board the
        // device declared itself): an editable list shows it as it stands. Only a choice from
        // the list is an edit; typing alone changes nothing.
        if (spec.fallback.is_text()) {
            auto* combo = new wxComboBox(parent, wxID_ANY);
            for (const auto& item : spec.choices)
                combo->Append(tr(item.c_str()));
            // Only wxEVT_COMBOBOX, a pick from the list, edits the form; typed text raises no
            // event here.
            combo->Bind(wxEVT_COMBOBOX, [this, alive = alive_, row, combo](wxCommandEvent&) {
                if (*alive && !filling_)
                    form_.edit_choice(row, combo->GetSelection());
            });
            control = combo;
            break;
        }
        auto* choice = new wxChoice(parent, wxID_ANY);
        for (const auto& item : spec.choices)
            choice->Append(tr(item.c_str()));
        choice->Bind(wxEVT_CHOICE, [this, alive = alive_, row, choice](wxCommandEvent&) {
            if (*alive && !filling_)
                form_.edit_choice(row, choice->GetSelection());
        });
        control = choice;
        break;
    }
    }
    // Set on the control alone; the label and unit get no tooltip.
    if (!spec.tooltip.empty())
        control->SetToolTip(tr(spec.tooltip.c_str()));
    return control;
}

void SettingControls::commit(std::size_t row) {
    if (filling_)
        return;
    wxWindow* control = controls_.at(row).get();
    const SettingRow& spec = form_.rows()[row];
    bool taken = false;
    // A ReadOutSlider position is mapped back to a value through slider_value; a plain slider's
    // position is the value itself, as an integer.
    if (auto* slider = dynamic_cast<wxSlider*>(control)) {
        taken = form_.edit(row, spec.kind == ControlKind::ReadOutSlider
                                    ? slider_value(spec, slider->GetValue())
                                    : Value(static_cast<std::int64_t>(slider->GetValue())));
    } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        taken = form_.edit(row, Value(box->GetValue()));
    } else if (dynamic_cast<wxTextCtrl*>(control)) {
        // Text rows take their own path and skip the read-out refresh below.
        commit_text(row);
        return;
    }
    // Only an accepted edit refreshes read-outs, because it may have changed other rows' values.
    if (taken)
        show_readouts();
}

void SettingControls::show_readouts() {
    // ChangeValue raises no text event; the guard covers any other event the refresh might set
    // off.
    EchoGuard filling(filling_);
    for (std::size_t row = 0; row < readouts_.size(); ++row)
        if (wxTextCtrl* readout = readouts_[row].get())
            readout->ChangeValue(wx_text(text_of(form_.value(row))));
}

void SettingControls::commit_text(std::size_t row) {
    if (filling_)
        return;
    auto* field = dynamic_cast<wxTextCtrl*>(controls_.at(row).get());
    if (!field)
        return;
    const std::string text = utf8(field->GetValue());
    // For example, if the form holds 2.5 and the field shows "2.5", leaving the field sends
    // nothing. A blank or a word goes to edit_text unchanged, and the form's rule decides what it
    // means.
    if (text != text_of(form_.value(row)))
        form_.edit_text(row, text);
}

void SettingControls::show(std::size_t row, const Value& value) {
    // Rows past the built controls, or whose controls the frame has destroyed, are skipped.
    if (row >= controls_.size())
        return;
    EchoGuard filling(filling_);
    wxWindow* control = controls_[row].get();
    if (!control)
        return;
    if (auto* list = dynamic_cast<wxCheckListBox*>(control)) {
        if (entries_.at(row) >= 0)
            list->Check(static_cast<unsigned>(entries_[row]), value.truthy());
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(control)) {
        // An index outside the box keeps the current selection: showing 5 on three buttons changes
        // nothing.
        const auto index = value.to_int().value_or(-1);
        if (index >= 0 && index < static_cast<std::int64_t>(radio->GetCount()))
            radio->SetSelection(static_cast<int>(index));
    } else if (auto* slider = dynamic_cast<wxSlider*>(control)) {
        const SettingRow& spec = form_.rows()[row];
        if (spec.kind != ControlKind::ReadOutSlider) {
            // A value that is not a number puts the slider at 0.
            slider->SetValue(static_cast<int>(value.to_int().value_or(0)));
        } else {
            slider->SetValue(slider_position(spec, value));
            if (wxTextCtrl* readout = readouts_.at(row).get())
                readout->ChangeValue(wx_text(text_of(value)));
        }
    } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        box->SetValue(value.truthy());
    } else if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
        // Tested before the plain-field and choice branches, so a kept text is shown as text and
        // not looked up as an index.
        combo->ChangeValue(wx_text(text_of(value)));
    } else if (auto* field = dynamic_cast<wxTextCtrl*>(control)) {
        field->ChangeValue(wx_text(text_of(value)));
    } else if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        const auto& choices = form_.rows()[row].choices;
        int index = wxNOT_FOUND;
        // An integer is taken as the index. A text is matched against the untranslated choices, so
        // "B" among {"A","B"} gives 1. Any other value, or an index out of range, clears the
        // selection.
        if (value.is_int())
            index = static_cast<int>(value.as_int());
        else
            for (std::size_t i = 0; i < choices.size(); ++i)
                if (value.is_text() && choices[i] == value.as_text())
                    index = static_cast<int>(i);
        choice->SetSelection(index >= 0 && index < static_cast<int>(choices.size()) ? index
                                                                                    : wxNOT_FOUND);
    }
}

void SettingControls::explain(std::size_t row, const std::string& note) {
    wxWindow* control = row < controls_.size() ? controls_[row].get() : nullptr;
    // Check-list entries share one list's tooltip, so a note for one of them is not shown.
    if (!control || entries_.at(row) >= 0)
        return;
    const std::string& tooltip = form_.rows()[row].tooltip;
    wxString text = tooltip.empty() ? wxString() : tr(tooltip.c_str());
    if (!note.empty())
        text = text.empty() ? wx_text(note) : text + "\n" + wx_text(note);
    if (text.empty())
        control->UnsetToolTip();
    else
        control->SetToolTip(text);
}

void SettingControls::set_enabled(bool enabled) {
    for (std::size_t row = 0; row < controls_.size(); ++row) {
        wxWindow* control = controls_[row].get();
        // A shared check list appears once per entry and receives the same state each time.
        if (control)
            control->Enable(enabled && !kept_disabled_.at(row));
        // Read-outs follow `enabled` alone; keep_disabled does not apply to them.
        if (wxTextCtrl* readout = readouts_[row].get())
            readout->Enable(enabled);
    }
}

} // namespace vantrel::gui
