#pragma once
// A setting declared once with its key, its type, its default and, for a number, the values it
// may take. Every room takes its handles and reads from such a declaration, so a default or a
// range is never written out twice.
#include "kernel/attributes.h"
#include "kernel/preferences.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <type_traits>

namespace vantrel {

// The values a numeric setting may take, both ends included.
template <class T> struct SettingRange {
    T min;
    T max;
    // A real that is not a number lies in no range.
    bool contains(T value) const { return value >= min && value <= max; }
};

template <class T> struct DeviceSetting {
    const char* key;
    T fallback;
    // Nothing: the setting takes any value of its type.
    std::optional<SettingRange<T>> range = std::nullopt;

    // Registers the setting on the device (an attribute it already holds is kept) and gives
    // the handle.
    Setting<T> on(Preferences& device) const { return device.setting<T>(key, fallback); }
    // The live value, without registering anything: the default when the device holds
    // nothing of that type under the key.
    T get(const Preferences& device) const {
        const auto value = device.get_attr(key);
        if (!value || value->is_none())
            return fallback;
        return value_as<T>(*value).value_or(fallback);
    }
    // The stored value, read afresh: a change made in the device manager counts from the next
    // read. The default when nothing (or nothing of that type) is stored.
    T stored(const Preferences& device) const {
        const Value value = device.read_persistent(value_type_of<T>(), key, Value(fallback));
        return value_as<T>(value).value_or(fallback);
    }
    // Why `value` may not be this setting's: "bed_width -5 lies outside 1 to 4000". Nothing
    // when it may, and for a value of another type (which every reader takes as the default).
    std::optional<std::string> outside_range(const Value& value) const {
        if (!range)
            return std::nullopt;
        const std::optional<T> typed = value_as<T>(value);
        if (!typed || range->contains(*typed))
            return std::nullopt;
        return fmt::format("{} {} lies outside {} to {}", key, text(*typed), text(range->min),
                           text(range->max));
    }
    // A value of the setting as its messages show it: "0.1", "1e+19", "nan", "4000".
    static std::string text(const T& value) {
        if constexpr (std::is_floating_point_v<T>)
            return fmt::format("{:g}", value);
        else
            return fmt::format("{}", value);
    }
};

// A duration setting's seconds as whole milliseconds, where they are converted for a clock:
// no more than the setting's range (a day without one), no less than its lower end; a value
// that is no positive number gives the default. A deadline taken from it can still lie past
// the clock's end; link::deadline_after saturates it.
inline std::chrono::milliseconds duration_of(const DeviceSetting<double>& setting, double seconds) {
    constexpr double a_day = 24 * 60 * 60;
    const double lowest = setting.range ? setting.range->min : 0.0;
    const double highest = setting.range ? setting.range->max : a_day;
    const double used = std::clamp(seconds > 0 ? seconds : setting.fallback, lowest, highest);
    return std::chrono::milliseconds(std::llround(used * 1000));
}

namespace settings {

// The bed in mm, shared by the plotter, the loaders and saver, the scene and the windows. A bed
// of 0 breaks the fit, the percentages and the camera's output; 4 m is the device manager's
// largest.
inline constexpr SettingRange<std::int64_t> bed_range{1, 4000};
inline const DeviceSetting<std::int64_t> bed_width{"bed_width", 310, bed_range};
inline const DeviceSetting<std::int64_t> bed_height{"bed_height", 210, bed_range};

} // namespace settings
} // namespace vantrel
