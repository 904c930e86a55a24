#pragma once
// Checks of setting rows (SettingRow::check) for values the rest of the program cannot use.
// Each reads a field's text as typed or a value the target holds, and gives the value to keep
// or nothing to refuse it (the field then shows the old value again).
#include "kernel/base/value.h"

#include <optional>

namespace vantrel::gui {

// A finite number from a number, or from the whole of a field's text ("12.5x" is none).
std::optional<double> number_of(const Value& value);
// The highest speed a speed row takes, in mm/s: far above any plotter's, so that a slip of the
// keys (1e9) is refused instead of sent as a feed.
inline constexpr double SPEED_MAX_MM_S = 10000;
// A speed above 0: the time estimate and the plotter's feed divide by it.
std::optional<Value> speed_check(const Value& value);
// A number above 0, for a setting that divides by it (the SVG pixels per inch).
std::optional<Value> positive_check(const Value& value);
// A whole number, or a number followed by "%" kept as the text ("5%").
std::optional<Value> overscan_check(const Value& value);
// A rotary scale other than 0, which would collapse every element to a line and leave the job
// preparation a matrix it cannot invert.
std::optional<Value> rotary_scale_check(const Value& value);

} // namespace vantrel::gui
