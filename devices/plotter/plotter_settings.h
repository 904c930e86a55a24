#pragma once
// Every setting of the plotter device, declared once with its key, its type and its default.
// The device, its interpreter and its controller take their handles from here, so a default
// is never written out twice.
#include "kernel/device_setting.h"
#include "planning/plot_reach.h"

#include <cstdint>
#include <string>

namespace vantrel::plotter {

namespace settings {

// The port: a listed port's description, its name, or a device path.
inline const DeviceSetting<std::string> com{"com", "COM1"};
// The plotter's language, "HPGL" or "DMPL".
inline const DeviceSetting<std::string> type{"type", "HPGL"};
// The knife's corner and closing compensations in mm; stored as text, live as reals.
inline const DeviceSetting<double> angle_value{"angle_value", 0.38};
inline const DeviceSetting<double> close_value{"close_value", 0.97};
// The bed in mm, declared in the kernel for every room.
using vantrel::settings::bed_height;
using vantrel::settings::bed_width;
inline const DeviceSetting<std::string> board{"board", "Halvorn"};

inline const DeviceSetting<std::int64_t> usb_index{"usb_index", -1};
inline const DeviceSetting<bool> mock{"mock", false};
inline const DeviceSetting<std::int64_t> packet_count{"packet_count", 0};
inline const DeviceSetting<std::int64_t> rejected_count{"rejected_count", 0};
inline const DeviceSetting<bool> autolock{"autolock", true};
inline const DeviceSetting<bool> autohome{"autohome", false};
inline const DeviceSetting<bool> autobeep{"autobeep", true};
inline const DeviceSetting<bool> autostart{"autostart", true};
inline const DeviceSetting<bool> rotary{"rotary", false};
inline const DeviceSetting<double> scale_x{"scale_x", 1.0};
inline const DeviceSetting<double> scale_y{"scale_y", 1.0};
// Seconds the port may go without taking a byte before the job fails.
inline const DeviceSetting<double> write_timeout{"write_timeout", 30.0};

inline const DeviceSetting<bool> swap_xy{"swap_xy", false};
inline const DeviceSetting<bool> flip_x{"flip_x", false};
inline const DeviceSetting<bool> flip_y{"flip_y", false};
inline const DeviceSetting<bool> home_right{"home_right", false};
inline const DeviceSetting<bool> home_bottom{"home_bottom", false};
// Scene units added to the home position.
inline const DeviceSetting<std::int64_t> home_adjust_x{"home_adjust_x", 0};
inline const DeviceSetting<std::int64_t> home_adjust_y{"home_adjust_y", 0};
// The interpreter stops writing while the controller holds more bytes than this.
inline const DeviceSetting<std::int64_t> buffer_max{"buffer_max", 900};
inline const DeviceSetting<bool> buffer_limit{"buffer_limit", true};
// How many times the bed's size a path may reach before it is refused unplotted.
using planning::plot_reach_factor;

} // namespace settings
} // namespace vantrel::plotter
