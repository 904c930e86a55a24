#pragma once
// The camera window's settings, each declared once with its key and its default: which camera
// it shows and how often, and the corrections kept for its picture (the fisheye calibration and
// the bed's perspective corners, each stored as text beside whether it is applied).
#include "kernel/device_setting.h"

#include <cstdint>
#include <string>

namespace vantrel::gui::camera_settings {

// The camera chosen: 0 the first webcam, a negative index one of the stored addresses.
inline const DeviceSetting<std::int64_t> camera_index{"camera_index", 0};
// Frames a second asked of the feed.
inline const DeviceSetting<std::int64_t> camera_fps{"camera_fps", 1};
inline const DeviceSetting<bool> fisheye_on{"camera_correction_fisheye", false};
inline const DeviceSetting<bool> perspective_on{"camera_correction_perspective", false};
inline const DeviceSetting<std::string> fisheye{"fisheye", ""};
inline const DeviceSetting<std::string> perspective{"perspective", ""};

} // namespace vantrel::gui::camera_settings
