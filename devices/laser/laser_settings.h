#pragma once
// Every setting of the laser devices, declared once (here, or where the devices or every room
// share it) with its key, its type, its default and, for a number, the values it may take. The
// devices, their interpreters and their controllers take their handles from here, so a default
// is never written out twice. The laser devices do not check a value against its range yet.
#include "devices/link/driver_settings.h"
#include "kernel/device_setting.h"

#include <cstdint>
#include <limits>
#include <string>

namespace vantrel::laser {

namespace settings {

// The board's code set: the speed codes and the direction letters depend on it.
inline const DeviceSetting<std::string> board{"board", "M2"};
// The bed in mm, declared in the kernel for every room.
using vantrel::settings::bed_height;
using vantrel::settings::bed_width;

// Which CH341 adapter to take: -1 for any, else the one of that index, bus, address, serial
// number or chip version (the driver takes each as an int).
using link::settings::usb_index;
inline constexpr SettingRange<std::int64_t> usb_choice_range{-1, 255};
inline const DeviceSetting<std::int64_t> usb_bus{"usb_bus", -1, usb_choice_range};
inline const DeviceSetting<std::int64_t> usb_address{"usb_address", -1, usb_choice_range};
inline const DeviceSetting<std::int64_t> usb_serial{
    "usb_serial", -1, {{-1, std::numeric_limits<int>::max()}}};
inline const DeviceSetting<std::int64_t> usb_version{"usb_version", -1, usb_choice_range};
using link::settings::mock;
using link::settings::packet_count;
using link::settings::rejected_count;

using link::settings::autobeep;
using link::settings::autohome;
using link::settings::autolock;
using link::settings::autostart;
using link::settings::rotary;
using link::settings::scale_x;
using link::settings::scale_y;

using link::settings::buffer_limit;
using link::settings::buffer_max;
using link::settings::flip_x;
using link::settings::flip_y;
using link::settings::home_adjust_x;
using link::settings::home_adjust_y;
using link::settings::home_bottom;
using link::settings::home_right;
using link::settings::swap_xy;

// What the GRBL interpreter ends each line of G-code with.
inline const DeviceSetting<std::string> line_end{"line_end", "\n"};

} // namespace settings
} // namespace vantrel::laser
