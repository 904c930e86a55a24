#pragma once
// What a number field makes of the text the user typed: one rule for every number field of the
// windows (the setting rows, the device manager's bed fields, the jog fields, Move To, the
// image's dots per pixel), so a blank, a word or a figure too large for the field never turns
// into a value the user did not type.
//
// A text that is empty, not a number, or too large to be held is refused, and so is a number
// outside the field's range: the field keeps the value it had (a bed height cleared by mistake
// must not become a 1 mm bed). A whole-number field refuses a decimal, or, one of millimetres,
// takes its whole part cut toward zero ("310.7" is 310); its number must also fit a 64-bit
// integer.
//
//     NumberEntry entry =
//         read_number_entry("310.7", {.min = 1, .max = 4000, .whole = true, .cut = true});
//     entry.taken();        // true, entry.value == 310, entry.verdict == NumberVerdict::Cut
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

struct NumberRange {
    // Inclusive bounds; none: unbounded on that side.
    std::optional<double> min = {};
    std::optional<double> max = {};
    // A whole number, held as a 64-bit integer.
    bool whole = false;
    // A decimal in a whole-number field is cut to its whole part instead of refused.
    bool cut = false;
};

enum class NumberVerdict {
    Taken,      // the number as typed
    Cut,        // a decimal in a whole-number field that cuts: its whole part
    NotWhole,   // a decimal in a whole-number field that does not
    Empty,      // nothing but blanks
    NotANumber, // letters, or a number followed by more
    TooLarge,   // beyond what a double or, in a whole-number field, a 64-bit integer holds
    OutOfRange, // a number outside the field's bounds
    Refused,    // a number the field's own rule refuses (a speed of 0); never read_number_entry's
};

struct NumberEntry {
    NumberVerdict verdict = NumberVerdict::Empty;
    // The value to keep when taken; otherwise 0.
    double value = 0.0;
    bool taken() const { return verdict == NumberVerdict::Taken || verdict == NumberVerdict::Cut; }
};

// Blanks around the number are ignored, and so is a leading "+".
NumberEntry read_number_entry(std::string_view text, const NumberRange& range);

// The catalogue's text of an English pattern; none: the English itself.
using Translate = std::function<std::string(std::string_view english)>;
// A sentence for the field's tooltip saying why the text was refused or how it was taken
// ("310.7 is taken as 310: ..."); empty for a number taken as typed.
std::string number_entry_note(std::string_view text, const NumberEntry& entry,
                              const NumberRange& range, const Translate& translate = {});

// A number as a field shows it: a whole number without a decimal point, else the shortest text.
std::string number_text(double value);

} // namespace vantrel::gui
