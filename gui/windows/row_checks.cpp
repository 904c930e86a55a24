/*
 * Row checks that read either a field's text or a value the target holds, and return the value to
 * keep or nothing. number_of underlies the positive, speed and rotary checks, while the overscan
 * check reads its own text.
 */
#include "gui/windows/row_checks.h"

#include "gui/position_fields.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace vantrel::gui {

std::optional<double> number_of(const Value& value) {
    if (value.is_text())
        return parse_field_number(value.as_text());
    // Bools are refused before any numeric conversion is tried.
    if (value.is_bool())
        return std::nullopt;
    auto number = value.to_real();
    // A held infinity or NaN counts as no number.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<Value> positive_check(const Value& value) {
    auto number = number_of(value);
    if (!number || *number <= 0.0)
        return std::nullopt;
    return Value(*number);
}

std::optional<Value> speed_check(const Value& value) {
    // Only the lower bound is checked here. An upper bound comes from the row's max, which the
    // form applies after the check.
    return positive_check(value);
}

std::optional<Value> overscan_check(const Value& value) {
    if (value.is_int())
        return value;
    if (!value.is_text())
        return std::nullopt;
    const std::string& text = value.as_text();
    // A percentage keeps its text. "2.5%" passes because only the part before the sign must be a
    // number, while "%" alone leaves nothing to read and is refused.
    if (!text.empty() && text.back() == '%') {
        if (!parse_field_number(std::string_view(text).substr(0, text.size() - 1)))
            return std::nullopt;
        return value;
    }
    std::int64_t whole = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    // Otherwise the whole text must be a plain integer: "5.5" stops at the dot, and "" is refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return Value(whole);
}

std::optional<Value> rotary_scale_check(const Value& value) {
    auto scale = number_of(value);
    if (!scale || *scale == 0.0)
        return std::nullopt;
    return Value(*scale);
}

} // namespace vantrel::gui
