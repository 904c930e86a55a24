#pragma once
// Where a ReadOutSlider row's slider stands for a value, and the value a position stands for:
// the value times the row's scale, whole part, within the row's bounds.
//
//     SettingRow gamma{.key = "factor", .fallback = Value(1.0),
//                      .kind = ControlKind::ReadOutSlider, .min = 0, .max = 5,
//                      .slider_scale = 100};
//     slider_position(gamma, Value(1.237));   // 123
//     slider_value(gamma, 250);               // 2.5
#include "gui/windows/setting_form.h"

namespace vantrel::gui {

// The slider's bounds in positions; 0 to 100 for a row without bounds.
int slider_low(const SettingRow& row);
int slider_high(const SettingRow& row);
// A value that is no finite number stands where the row's default does. The position is cut
// towards zero and kept within the bounds, as the slider keeps it.
int slider_position(const SettingRow& row, const Value& value);
// A real for a row of reals, else a whole number (the position divided by the scale, cut).
Value slider_value(const SettingRow& row, int position);

} // namespace vantrel::gui
