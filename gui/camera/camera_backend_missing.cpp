// The camera backend when the program is built without OpenCV's capture and calibration
// modules: there is none, and the camera window says that it needs them.
#include "gui/camera/camera_backend.h"

namespace vantrel::gui {

std::unique_ptr<CameraBackend> make_camera_backend() {
    return nullptr;
}

} // namespace vantrel::gui
