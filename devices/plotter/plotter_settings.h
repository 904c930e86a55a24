#pragma once
// Every setting of the plotter device, declared once with its key, its type, its default and,
// for a number, the values it may take. The device, its interpreter and its controller take
// their handles from here, so a default or a range is never written out twice. A value outside
// its range is refused where it is set, and a stored one is replaced by the default when the
// device starts (HalvornDevice).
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
// At most 10 mm, as the device manager offers.
inline const DeviceSetting<double> angle_value{"angle_value", 0.38, {{0.0, 10.0}}};
inline const DeviceSetting<double> close_value{"close_value", 0.97, {{0.0, 10.0}}};
// The bed in mm, declared in the kernel for every room.
using vantrel::settings::bed_height;
using vantrel::settings::bed_width;
inline const DeviceSetting<std::string> board{"board", "Halvorn"};

// -1 takes any adapter, else the one of that index.
inline const DeviceSetting<std::int64_t> usb_index{"usb_index", -1, {{-1, 255}}};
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
// Seconds the port may go without taking a byte before the job fails: a tenth of a second to
// a day (converted with duration_of).
inline const DeviceSetting<double> write_timeout{"write_timeout", 30.0, {{0.1, 86400.0}}};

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
// How many times the bed's size a path may reach before it is refused unplotted.
using planning::plot_reach_factor;

// Calls `visit` with each setting above that has a range: what the device checks a value
// against where it is set, and a stored one when it starts. A numeric setting added above is
// added here.
template <class Visit> void for_each_ranged_setting(Visit&& visit) {
    for (const auto* whole : {&usb_index, &packet_count, &rejected_count, &bed_width, &bed_height,
                              &home_adjust_x, &home_adjust_y, &buffer_max})
        visit(*whole);
    for (const auto* real :
         {&angle_value, &close_value, &scale_x, &scale_y, &write_timeout, &plot_reach_factor})
        visit(*real);
}

} // namespace settings
} // namespace vantrel::plotter
