#pragma once
// The device settings that every interpreter registers when it attaches (Interpreter::attach),
// declared once for the kernel and the devices that read them again.
#include "kernel/device_setting.h"

#include <cstdint>

namespace vantrel::settings {

// The head position in scene units (1/1000 inch): whole numbers unless a move left a fraction.
// Any position may be stored, so they have no range.
inline const DeviceSetting<std::int64_t> current_x{"current_x", 0};
inline const DeviceSetting<std::int64_t> current_y{"current_y", 0};
// Whether a job moves rapidly between its cuts.
inline const DeviceSetting<bool> opt_rapid_between{"opt_rapid_between", true};
// How a job's jogs are made: 0 jog, 1 jog switch, 2 jog finish.
inline const DeviceSetting<std::int64_t> opt_jog_mode{"opt_jog_mode", 0, {{0, 2}}};
// Steps: the laser interpreter makes no jog shorter than this on both axes.
inline const DeviceSetting<std::int64_t> opt_jog_minimum{"opt_jog_minimum", 127, {{0, 1'000'000}}};
// Set when the run is to end once the device's job is done.
inline const DeviceSetting<bool> quit{"quit", false};

} // namespace vantrel::settings
