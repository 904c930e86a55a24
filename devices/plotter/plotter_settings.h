#pragma once
// Every setting of the plotter device, declared once (here, or where the devices or every room
// share it) with its key, its type, its default and, for a number, the values it may take. The
// device, its interpreter and its controller take their handles from here, so a default or a
// range is never written out twice. A value outside its range is refused where it is set, and
// a stored one is replaced by the default when the device starts (HalvornDevice).
#include "devices/link/driver_settings.h"
#include "kernel/device_setting.h"
#include "kernel/machine_settings.h"
#include "planning/job_options.h"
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

// The settings every machine has, declared in the kernel for every room.
using vantrel::settings::mock;
using vantrel::settings::usb_index;
// Counted up by the controller, declared with it for every board.
using link::settings::count_range;
using link::settings::packet_count;
using link::settings::rejected_count;
// The job's options, declared with the job for every device that runs one.
using planning::job_options::autobeep;
using planning::job_options::autohome;
using planning::job_options::autolock;
using planning::job_options::autostart;
using planning::job_options::rotary;
using planning::job_options::rotary_scale_range;
using planning::job_options::scale_x;
using planning::job_options::scale_y;
// Seconds the port may go without taking a byte before the job fails: a tenth of a second to
// a day (converted with duration_of).
inline const DeviceSetting<double> write_timeout{"write_timeout", 30.0, {{0.1, 86400.0}}};

// The axes, the home and the write buffer, as every machine has them.
using vantrel::settings::buffer_limit;
using vantrel::settings::buffer_max;
using vantrel::settings::flip_x;
using vantrel::settings::flip_y;
using vantrel::settings::home_adjust_range;
using vantrel::settings::home_adjust_x;
using vantrel::settings::home_adjust_y;
using vantrel::settings::home_bottom;
using vantrel::settings::home_right;
using vantrel::settings::swap_xy;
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
