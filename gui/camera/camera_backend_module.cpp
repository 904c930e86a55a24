// The camera backend when OpenCV's capture and calibration modules are built: the camera module
// opened on the first camera window, null when it cannot be opened.
#include "gui/camera/camera_backend.h"
#include "gui/camera/camera_module.h"
#include "platform/image/own_module.h"

#include <mutex>

#ifndef VANTREL_CAMERA_MODULE
#define VANTREL_CAMERA_MODULE ""
#endif

namespace vantrel::gui {

std::unique_ptr<CameraBackend> make_camera_backend() {
    using Create = CameraBackend* (*)(int);
    static std::once_flag once;
    static Create create = nullptr;
    std::call_once(once, [] {
        const image::OwnModule module =
            image::open_own_module("libvantrel_camera.so", VANTREL_CAMERA_MODULE);
        create = reinterpret_cast<Create>(image::own_module_symbol(module, camera_module_entry));
    });
    return std::unique_ptr<CameraBackend>(create ? create(camera_module_version) : nullptr);
}

} // namespace vantrel::gui
