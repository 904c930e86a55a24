#pragma once
// The settings the console reads on its own device when it starts, declared once with their
// keys, types, defaults and ranges.
#include "kernel/device_setting.h"

#include <cstdint>
#include <limits>
#include <string>

namespace vantrel::console::settings {

// The bed in mm that percentages are lengths of. A device that declares its bed keeps its own
// (the laser's and the plotter's, 310 by 210); these defaults are for one that has none, such
// as the kernel. The key and the range are the kernel's.
inline const DeviceSetting<std::int64_t> bed_width{vantrel::settings::bed_width.key, 280,
                                                   vantrel::settings::bed_range};
inline const DeviceSetting<std::int64_t> bed_height{vantrel::settings::bed_height.key, 200,
                                                    vantrel::settings::bed_range};
// The most bytes egv_import reads from one file. Generous: real controller files are a few
// megabytes.
inline const DeviceSetting<std::int64_t> egv_import_max_bytes{
    "egv_import_max_bytes", 256LL << 20, {{0, std::numeric_limits<std::int64_t>::max()}}};
// The word that permits a pulse over the limit. No built-in word: it needs one the user chose.
inline const DeviceSetting<std::string> pulse_override_word{"pulse_override_word", ""};

} // namespace vantrel::console::settings
