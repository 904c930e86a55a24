#pragma once
// The packet counters every board's controller keeps. The machine's own settings (axes, home,
// write buffer, mock mode, USB choice) are declared in the kernel (kernel/machine_settings.h),
// the job's options with the job (planning/job_options.h), the bed with the setting type
// (kernel/device_setting.h). The plotter refuses a value outside a range where it is set; the
// laser device does not check them yet.
#include "kernel/device_setting.h"

#include <cstdint>

namespace vantrel::link::settings {

// Counted up by the controller.
inline constexpr SettingRange<std::int64_t> count_range{0, 1'000'000'000'000'000};
inline const DeviceSetting<std::int64_t> packet_count{"packet_count", 0, count_range};
inline const DeviceSetting<std::int64_t> rejected_count{"rejected_count", 0, count_range};

} // namespace vantrel::link::settings
