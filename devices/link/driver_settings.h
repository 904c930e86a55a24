#pragma once
// The settings that the laser and the cutting-plotter devices both declare, with one default
// each: the board's USB choice and counters, the steps after a job, the rotary, the axes, the
// home position and the interpreter's back-pressure. Each device's own header brings these in
// beside its other settings; the bed lives in the kernel, since the console and the windows
// read it too. The plotter refuses a value outside a range where it is set; the laser device
// does not check them yet.
#include "kernel/device_setting.h"

#include <cstdint>

namespace vantrel::link::settings {

// -1 takes any adapter, else the one of that index.
inline const DeviceSetting<std::int64_t> usb_index{"usb_index", -1, {{-1, 255}}};
// Without a board: a job runs as though its bytes were sent.
inline const DeviceSetting<bool> mock{"mock", false};
// Counted up by the controller.
inline constexpr SettingRange<std::int64_t> count_range{0, 1'000'000'000'000'000};
inline const DeviceSetting<std::int64_t> packet_count{"packet_count", 0, count_range};
inline const DeviceSetting<std::int64_t> rejected_count{"rejected_count", 0, count_range};
inline const DeviceSetting<bool> autolock{"autolock", true};
inline const DeviceSetting<bool> autohome{"autohome", false};
inline const DeviceSetting<bool> autobeep{"autobeep", true};
inline const DeviceSetting<bool> autostart{"autostart", true};
inline const DeviceSetting<bool> rotary{"rotary", false};
// The rotary's scale factors; a negative one mirrors.
inline constexpr SettingRange<double> rotary_scale_range{-1000.0, 1000.0};
inline const DeviceSetting<double> scale_x{"scale_x", 1.0, rotary_scale_range};
inline const DeviceSetting<double> scale_y{"scale_y", 1.0, rotary_scale_range};

inline const DeviceSetting<bool> swap_xy{"swap_xy", false};
inline const DeviceSetting<bool> flip_x{"flip_x", false};
inline const DeviceSetting<bool> flip_y{"flip_y", false};
inline const DeviceSetting<bool> home_right{"home_right", false};
inline const DeviceSetting<bool> home_bottom{"home_bottom", false};
// Scene units added to the home position, within some 25 m of it.
inline constexpr SettingRange<std::int64_t> home_adjust_range{-1'000'000, 1'000'000};
inline const DeviceSetting<std::int64_t> home_adjust_x{"home_adjust_x", 0, home_adjust_range};
inline const DeviceSetting<std::int64_t> home_adjust_y{"home_adjust_y", 0, home_adjust_range};
// The interpreter stops writing while the controller holds more bytes than this.
inline const DeviceSetting<std::int64_t> buffer_max{"buffer_max", 900, {{1, 100'000}}};
inline const DeviceSetting<bool> buffer_limit{"buffer_limit", true};

} // namespace vantrel::link::settings
