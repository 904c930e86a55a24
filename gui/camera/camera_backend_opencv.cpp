// The camera module's entry: OpenCV's capture and calibration behind the backend interface,
// built as a shared module of its own that make_camera_backend() opens on first use, so that
// the capture's media libraries load only when a camera window opens.
#include "gui/camera/camera_backend.h"
#include "gui/camera/camera_module.h"
#include "gui/camera/camera_pipeline.h"
#include "gui/camera/fisheye_calibrator.h"
#include "gui/camera/video_capture_source.h"

#include <mutex>
#include <opencv2/core/utils/logger.hpp>

namespace vantrel::gui {

namespace {

class OpenCvCameraBackend final : public CameraBackend {
public:
    std::unique_ptr<FrameSource> open(const CameraTarget& target,
                                      const CapturePause& pause) override {
        return VideoCaptureSource::open(target, pause);
    }
    std::unique_ptr<FrameCorrector> corrector() override {
        return std::make_unique<CameraPipeline>();
    }
    std::unique_ptr<CameraCalibrator> calibrator() override {
        return std::make_unique<FisheyeCalibrator>();
    }
};

} // namespace

} // namespace vantrel::gui

extern "C" __attribute__((visibility("default"))) vantrel::gui::CameraBackend*
vantrel_camera_backend_create(int version) {
    if (version != vantrel::gui::camera_module_version)
        return nullptr;
    static std::once_flag quiet;
    // A camera that is not plugged in makes the capture warn on every try; the window says so
    // once in its own words.
    std::call_once(quiet,
                   [] { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR); });
    return new vantrel::gui::OpenCvCameraBackend();
}
