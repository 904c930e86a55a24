#pragma once
// The settings every cutting machine's device has, each declared once with its key, its type,
// its default and, for a number, the values it may take: how its axes run, where it homes, how
// much its controller may hold and which USB adapter it takes. The plotter and the laser read
// them on their device, and the windows show them, so all see one default. The bed is declared
// with the setting type itself (device_setting.h), how the interpreter travels with the
// interpreter's settings (interpreter_settings.h).
#include "kernel/device_setting.h"

#include <cstdint>

namespace vantrel::settings {

// The axes as the controller is told them: swapped first, then flipped.
inline const DeviceSetting<bool> swap_xy{"swap_xy", false};
inline const DeviceSetting<bool> flip_x{"flip_x", false};
inline const DeviceSetting<bool> flip_y{"flip_y", false};
// The home corner: right rather than left, bottom rather than top.
inline const DeviceSetting<bool> home_right{"home_right", false};
inline const DeviceSetting<bool> home_bottom{"home_bottom", false};
// Scene units added to the home position, within some 25 m of it.
inline constexpr SettingRange<std::int64_t> home_adjust_range{-1'000'000, 1'000'000};
inline const DeviceSetting<std::int64_t> home_adjust_x{"home_adjust_x", 0, home_adjust_range};
inline const DeviceSetting<std::int64_t> home_adjust_y{"home_adjust_y", 0, home_adjust_range};

// The interpreter stops writing while the controller holds more bytes than this.
inline const DeviceSetting<std::int64_t> buffer_max{"buffer_max", 900, {{1, 100'000}}};
inline const DeviceSetting<bool> buffer_limit{"buffer_limit", true};

// No machine behind the controller: it takes everything as if one were.
inline const DeviceSetting<bool> mock{"mock", false};
// The USB adapter to take: -1 any, else the one of that index, address, bus or chip version.
inline constexpr SettingRange<std::int64_t> usb_match_range{-1, 255};
inline const DeviceSetting<std::int64_t> usb_index{"usb_index", -1, usb_match_range};
inline const DeviceSetting<std::int64_t> usb_address{"usb_address", -1, usb_match_range};
inline const DeviceSetting<std::int64_t> usb_bus{"usb_bus", -1, usb_match_range};
inline const DeviceSetting<std::int64_t> usb_version{"usb_version", -1, usb_match_range};

} // namespace vantrel::settings
