#pragma once
// A text field for one number outside the setting rows (the device manager's bed fields, the
// jog boxes, the image's dots per pixel), read by the number fields' rule
// (gui/windows/number_entry.h). The text is read on Enter, when the field is left, when its
// window closes (pending_edit.h) and when the owner asks (a dialog's OK): a number is taken
// (a decimal in a whole-number field cut to its whole part), anything else gives way to the
// value the field had. The tooltip says why, under the field's own tip.
//
//     auto* height = new NumberField(panel, {.min = 1, .max = 4000, .whole = true}, 210);
//     height->on_taken = [](double mm) { ... };
#include "gui/windows/number_entry.h"

#include <functional>
#include <wx/textctrl.h>

namespace vantrel::gui {

class NumberField final : public wxTextCtrl {
public:
    // `decimals`: the digits shown after the point (a jog box's 6); -1 shows the number's own.
    NumberField(wxWindow* parent, NumberRange range, double value, int decimals = -1);

    // The last value taken (or shown).
    double number() const { return value_; }
    // Shows the value; not an edit.
    void show_number(double value);
    // The field's own tip, under which a note stands.
    void set_tip(const wxString& tip);
    // Reads the text now: true when it was taken as a value other than the one shown before.
    bool commit();

    // Runs with every value taken from the text.
    std::function<void(double)> on_taken;

private:
    void note(const std::string& text);
    void show_value();

    NumberRange range_;
    double value_;
    int decimals_;
    // The text last shown: left as it is, the field takes nothing.
    wxString shown_;
    wxString tip_;
};

} // namespace vantrel::gui
