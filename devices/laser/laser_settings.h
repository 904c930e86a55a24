#pragma once
// Every setting of the laser devices, declared once (here, or where the devices or every room
// share it) with its key, its type, its default and, for a number, the values it may take. The
// devices, their interpreters and their controllers take their handles from here, so a default
// is never written out twice. The laser devices do not check a value against its range yet.
#include "devices/link/driver_settings.h"
#include "kernel/device_setting.h"
#include "kernel/machine_settings.h"
#include "planning/job_options.h"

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
using vantrel::settings::usb_address;
using vantrel::settings::usb_bus;
using vantrel::settings::usb_index;
using vantrel::settings::usb_version;
inline const DeviceSetting<std::int64_t> usb_serial{
    "usb_serial", -1, {{-1, std::numeric_limits<int>::max()}}};
using link::settings::packet_count;
using link::settings::rejected_count;
using vantrel::settings::mock;

using planning::job_options::autobeep;
using planning::job_options::autohome;
using planning::job_options::autolock;
using planning::job_options::autostart;
using planning::job_options::rotary;
using planning::job_options::scale_x;
using planning::job_options::scale_y;

using vantrel::settings::buffer_limit;
using vantrel::settings::buffer_max;
using vantrel::settings::flip_x;
using vantrel::settings::flip_y;
using vantrel::settings::home_adjust_x;
using vantrel::settings::home_adjust_y;
using vantrel::settings::home_bottom;
using vantrel::settings::home_right;
using vantrel::settings::swap_xy;

// What the GRBL interpreter ends each line of G-code with.
inline const DeviceSetting<std::string> line_end{"line_end", "\n"};

} // namespace settings
} // namespace vantrel::laser
