#pragma once
// The job's options, each declared once with its key, its type and its default: the automatic
// steps placed around a job, the rotary that scales it, how the interpreter travels between
// its parts, and whether the spooler window opens once it is sent. The plotter and the laser
// read them on their device, the job window shows and sets them, so both see one default.
#include "kernel/device_setting.h"
#include "kernel/interpreter_settings.h"

#include <cstdint>

namespace vantrel::planning::job_options {

// Steps around the job: homing before or after, by the controller's position or physically,
// back to the origin, a beep at the end.
inline const DeviceSetting<bool> prehome{"prehome", false};
inline const DeviceSetting<bool> autohome{"autohome", false};
inline const DeviceSetting<bool> prephysicalhome{"prephysicalhome", false};
inline const DeviceSetting<bool> autophysicalhome{"autophysicalhome", false};
inline const DeviceSetting<bool> autoorigin{"autoorigin", false};
inline const DeviceSetting<bool> autobeep{"autobeep", true};
// The rail is locked once the job's operations are done.
inline const DeviceSetting<bool> autolock{"autolock", true};
// A spooled job starts without being asked for.
inline const DeviceSetting<bool> autostart{"autostart", true};

// The rotary's scale factors; a negative one mirrors. While the rotary is on, no home step is
// placed.
inline const DeviceSetting<bool> rotary{"rotary", false};
inline constexpr SettingRange<double> rotary_scale_range{-1000.0, 1000.0};
inline const DeviceSetting<double> scale_x{"scale_x", 1.0, rotary_scale_range};
inline const DeviceSetting<double> scale_y{"scale_y", 1.0, rotary_scale_range};

// How the interpreter travels between the job's parts, declared with the interpreter's settings
// where the kernel's interpreter reads them.
using settings::opt_jog_mode;
using settings::opt_rapid_between;

// The kernel's: the spooler window opens once a job is sent from the job window.
inline const DeviceSetting<bool> auto_spooler{"auto_spooler", true};

} // namespace vantrel::planning::job_options
