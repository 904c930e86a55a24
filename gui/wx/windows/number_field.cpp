/*
 * A text control for one number. `value_` is the number, and `shown_` is the text last written for
 * it. On Enter or loss of focus, `commit` reads a changed text by the number rule, takes or
 * refuses it, writes the value back and puts the rule's note under the field's own tip.
 */
#include "gui/wx/windows/number_field.h"

#include "gui/wx/text.h"

#include <fmt/format.h>

namespace vantrel::gui {

NumberField::NumberField(wxWindow* parent, NumberRange range, double value, int decimals)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_PROCESS_ENTER)
    , range_(range)
    , value_(value)
    , decimals_(decimals) {
    show_value();
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { commit(); });
    // `Skip` lets the usual focus handling go on after the text is read.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        commit();
    });
}

void NumberField::show_number(double value) {
    value_ = value;
    show_value();
}

void NumberField::show_value() {
    shown_ =
        wx_text(decimals_ < 0 ? number_text(value_) : fmt::format("{:.{}f}", value_, decimals_));
    ChangeValue(shown_);
}

void NumberField::set_tip(const wxString& tip) {
    tip_ = tip;
    SetToolTip(tip_);
}

bool NumberField::commit() {
    if (GetValue() == shown_)
        return false;
    const std::string text = utf8(GetValue());
    const NumberEntry entry = read_number_entry(text, range_);
    note(number_entry_note(text, entry, range_, [](std::string_view p) { return tr_utf8(p); }));
    const double before = value_;
    if (entry.taken())
        value_ = entry.value;
    // The text is rewritten either way: a refused text gives way to the old value, and a taken one
    // shows as the rule left it, for example "310.7" as "310" in a whole field.
    show_value();
    if (!entry.taken())
        return false;
    if (on_taken)
        on_taken(value_);
    // `on_taken` runs for every taken value, but the result is true only on a change. With 4
    // shown, "4.0" calls `on_taken(4)` and returns false.
    return value_ != before;
}

void NumberField::note(const std::string& text) {
    wxString tip = tip_;
    // The note goes on its own line under the field's tip. An empty note leaves the tip alone, and
    // with neither the tooltip is removed.
    if (!text.empty())
        tip = tip.empty() ? wx_text(text) : tip + "\n" + wx_text(text);
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(tip);
}

} // namespace vantrel::gui
