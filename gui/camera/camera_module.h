#pragma once
// The entry of the camera module (OpenCV's capture and calibration): a C-linkage function that
// makes the backend, asked with the version of the interface the program was built with.
#include "gui/camera/camera_backend.h"

namespace vantrel::gui {

// Raised whenever CameraBackend or what it hands out changes shape.
inline constexpr int camera_module_version = 2;
inline constexpr const char* camera_module_entry = "vantrel_camera_backend_create";

} // namespace vantrel::gui

// A backend owned by the caller, or null when the version is not the module's.
extern "C" vantrel::gui::CameraBackend* vantrel_camera_backend_create(int version);
