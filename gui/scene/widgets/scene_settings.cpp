/*
 * Reads device attributes as typed values, giving the fallback when the attribute is missing or
 * holds another type.
 */
#include "gui/scene/widgets/scene_settings.h"

#include "gui/render/draw_mode.h"

namespace vantrel::gui {

std::optional<double> number_setting(const Device& device, std::string_view key) {
    const std::optional<Value> value = device.get_attr(key);
    if (!value)
        return std::nullopt;
    // Gives nothing when the value does not convert to a number.
    return value->to_real();
}

double number_setting(const Device& device, std::string_view key, double fallback) {
    return number_setting(device, key).value_or(fallback);
}

bool bool_setting(const Device& device, std::string_view key, bool fallback) {
    const std::optional<Value> value = device.get_attr(key);
    if (value && value->is_bool())
        return value->as_bool();
    // An integer counts as a flag: any non-zero value is true.
    if (value && value->is_int())
        return value->as_int() != 0;
    return fallback;
}

std::string text_setting(const Device& device, std::string_view key, std::string fallback) {
    const std::optional<Value> value = device.get_attr(key);
    if (value && value->is_text())
        return value->as_text();
    return fallback;
}

// The widgets test single bits of this value, and a set bit hides that layer.
std::int64_t draw_mode_of(const Device& device) {
    return draw_mode_setting.get(device);
}

} // namespace vantrel::gui
