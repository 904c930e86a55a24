#pragma once
// The settings of a stored device group that the kernel reads before any device of the group
// is open (Kernel::device_boot), declared once for the kernel, the console and the windows.
#include "kernel/device_setting.h"

namespace vantrel::settings {

// Whether the group's device opens when the program starts.
inline const DeviceSetting<bool> autoboot{"autoboot", true};

} // namespace vantrel::settings
