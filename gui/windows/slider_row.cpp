/*
 * Converts between a row's value and an integer slider position, scaled by row.slider_scale. The
 * bounds come from the row's min and max, or 0 and 100 when either is unset.
 */
#include "gui/windows/slider_row.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vantrel::gui {
namespace {

// Rounds, then clamps to the int range before the cast; a min of 0.5 at scale 10 gives 5.
int scaled(const std::optional<double>& limit, int scale, int otherwise) {
    if (!limit)
        return otherwise;
    return static_cast<int>(
        std::clamp(std::round(*limit * scale), double(INT_MIN), double(INT_MAX)));
}

std::optional<double> finite(const Value& value) {
    if (!value.is_number())
        return std::nullopt;
    const std::optional<double> real = value.to_real();
    if (!real || !std::isfinite(*real))
        return std::nullopt;
    return real;
}

} // namespace

int slider_low(const SettingRow& row) {
    return scaled(row.min, row.slider_scale, 0);
}

int slider_high(const SettingRow& row) {
    return scaled(row.max, row.slider_scale, 100);
}

// A value that is not a number, or not finite, falls back to the row's default, then to 0. The
// product is truncated, so 2.57 at scale 10 gives 25, then clamped to the bounds.
int slider_position(const SettingRow& row, const Value& value) {
    std::optional<double> real = finite(value);
    if (!real)
        real = finite(row.fallback);
    const double position = std::trunc(real.value_or(0.0) * row.slider_scale);
    return static_cast<int>(
        std::clamp(position, double(slider_low(row)), double(slider_high(row))));
}

// A real default gives position / scale, so 25 gives 2.5. Otherwise integer division truncates.
Value slider_value(const SettingRow& row, int position) {
    if (row.fallback.is_real())
        return Value(static_cast<double>(position) / row.slider_scale);
    return Value(static_cast<std::int64_t>(position / row.slider_scale));
}

} // namespace vantrel::gui
