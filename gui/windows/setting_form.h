#pragma once
// Setting rows: a window's settings as a table of rows, each bound by name to an attribute of
// the form's target (a device, the kernel, an operation: anything Reflectable). The form fills
// the controls from the target, takes the user's edits back into it, and shows the old value
// again when an edit is refused. SettingControls (gui/wx/windows/) turns the rows into
// controls; a test gives the form a recording view instead.
//
//     SettingForm form({declared_row(settings::bed_width,   // key and default (setting_rows.h)
//                                    {.kind = ControlKind::Integer, .label = "Width",
//                                     .unit = "mm", .min = 1, .max = 4000})});
//     form.bind(&device);          // declares the rows on a device; the held value wins
//     form.set_view(&view);        // view.show(row, value) for every row
//     form.edit_text(0, "400");    // parsed, range-checked, set; refused: old value shown
#include "gui/windows/number_entry.h"
#include "kernel/attributes.h"
#include "kernel/base/value.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

// Check: bool. Integer: whole number (spin). Real: number (text field, strict). Text: free
// text. Password: text shown masked. Choice: one of `choices`, stored as the index when the
// row's default is an integer, else as the chosen text. Radio: a Choice shown as a row of
// buttons under the row's label. CheckList: a Check shown as an entry (its label) of one list
// that the CheckList rows standing next to each other share. Slider: an Integer between its
// bounds, shown as a slider. ReadOutSlider: a number between its bounds, shown as a slider in
// steps of 1/`slider_scale` with a read-only text of the value beside it.
enum class ControlKind {
    Check,
    Integer,
    Real,
    Text,
    Password,
    Choice,
    Radio,
    CheckList,
    Slider,
    ReadOutSlider
};

struct SettingRow {
    std::string key = {};
    // The default when the target holds nothing of the row's type; its type is the row's.
    Value fallback = {};
    ControlKind kind = ControlKind::Text;
    std::string label = {};
    std::string tooltip = {};
    std::string unit = {};
    // Inclusive bounds of a number.
    std::optional<double> min = {};
    std::optional<double> max = {};
    std::vector<std::string> choices = {};
    // Runs after an accepted edit with the new value (a signal, a control).
    std::function<void(const Value&)> after = {};
    // A rule of the row's own in place of its type: the value to keep (a number, or a text
    // such as "5%"), or nothing to refuse it. It reads both what the target holds and what
    // the user gives, a field's text as typed; the range applies afterwards.
    std::function<std::optional<Value>(const Value&)> check = {};
    // A whole-number row of millimetres takes the whole part of a typed decimal ("310.7" is
    // 310) where others refuse it.
    bool cut_decimals = false;
    // A ReadOutSlider's positions per unit of its value (100: a real in hundredths), and the
    // tooltip of its read-out.
    int slider_scale = 1;
    std::string readout_tooltip = {};
};

class SettingFormView {
public:
    virtual ~SettingFormView() = default;
    // Puts the value into the row's control without it counting as an edit.
    virtual void show(std::size_t row, const Value& value) = 0;
    // With no target every control is disabled.
    virtual void set_enabled(bool enabled) = 0;
    // Why the row's last text was refused, or how it was taken ("310.7 is taken as 310");
    // empty once a text is taken as typed. The control carries it in its tooltip.
    virtual void explain(std::size_t row, const std::string& note) {}
};

class SettingForm {
public:
    explicit SettingForm(std::vector<SettingRow> rows);

    const std::vector<SettingRow>& rows() const { return rows_; }
    // The row of that key, or nothing.
    std::optional<std::size_t> row_of(std::string_view key) const;

    // Binds the target (null unbinds: edits are ignored) and refills the view. A target that
    // keeps settings (a device, the kernel) has each row declared on it with the row's
    // default, so a value it already holds or has stored wins.
    void bind(Reflectable* target);
    void set_view(SettingFormView* view);
    // Shows every row's current value again.
    void refill();

    // The row's value: the target's when it holds one of the row's type, else the default.
    Value value(std::size_t row) const;

    // An edit from the row's control: true when taken. Refused (a word in a number field, out
    // of range, a choice not offered, no target, the target refusing it): the view shows the
    // old value again.
    bool edit(std::size_t row, const Value& value);
    // A field's text, parsed by the row's kind. A number row reads it by the number fields'
    // rule (number_entry.h) within the row's bounds: blank, a word, a figure too large or out
    // of bounds keeps the old value. The view is told why a text was refused or changed.
    bool edit_text(std::size_t row, const std::string& text);
    // The bounds a number row declares, whole for a row of integers.
    NumberRange range(std::size_t row) const;
    // How the notes for the view are translated.
    void set_translate(Translate translate) { translate_ = std::move(translate); }
    // The index of a Choice row's selection.
    bool edit_choice(std::size_t row, int index);

private:
    std::optional<Value> accept(const SettingRow& row, const Value& value) const;
    void show(std::size_t row);
    void explain(std::size_t row, const std::string& note);
    // edit() of a typed text, the note going to the view either way.
    bool edit_typed(std::size_t row, const std::string& text, const Value& value,
                    const std::string& note);

    std::vector<SettingRow> rows_;
    Reflectable* target_ = nullptr;
    SettingFormView* view_ = nullptr;
    Translate translate_;
};

} // namespace vantrel::gui
