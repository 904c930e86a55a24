#pragma once
// The settings every board's controller reads: its packet counters, declared here, and the
// machine's axes, home, write buffer, mock mode and USB choice, declared in the kernel for
// every room and named here for the controllers. The job's options live with the job
// (planning/job_options.h), the bed with the setting type (kernel/device_setting.h). The
// plotter refuses a value outside a range where it is set; the laser device does not check
// them yet.
#include "kernel/device_setting.h"
#include "kernel/machine_settings.h"

#include <cstdint>

namespace vantrel::link::settings {

// The machine's own settings, declared in the kernel for every room.
using vantrel::settings::buffer_limit;
using vantrel::settings::buffer_max;
using vantrel::settings::flip_x;
using vantrel::settings::flip_y;
using vantrel::settings::home_adjust_range;
using vantrel::settings::home_adjust_x;
using vantrel::settings::home_adjust_y;
using vantrel::settings::home_bottom;
using vantrel::settings::home_right;
using vantrel::settings::mock;
using vantrel::settings::swap_xy;
using vantrel::settings::usb_index;
// Counted up by the controller.
inline constexpr SettingRange<std::int64_t> count_range{0, 1'000'000'000'000'000};
inline const DeviceSetting<std::int64_t> packet_count{"packet_count", 0, count_range};
inline const DeviceSetting<std::int64_t> rejected_count{"rejected_count", 0, count_range};

} // namespace vantrel::link::settings
