// The camera backend when OpenCV's capture and calibration modules are built in.
#include "gui/raster/camera_backend.h"
#include "gui/raster/camera_pipeline.h"
#include "gui/raster/fisheye_calibrator.h"
#include "gui/raster/video_capture_source.h"

#include <mutex>
#include <opencv2/core/utils/logger.hpp>

namespace vantrel::gui {

namespace {

class OpenCvCameraBackend final : public CameraBackend {
public:
    std::unique_ptr<FrameSource> open(const CameraTarget& target) override {
        return VideoCaptureSource::open(target);
    }
    std::unique_ptr<FrameCorrector> corrector() override {
        return std::make_unique<CameraPipeline>();
    }
    std::unique_ptr<CameraCalibrator> calibrator() override {
        return std::make_unique<FisheyeCalibrator>();
    }
};

} // namespace

std::unique_ptr<CameraBackend> make_camera_backend() {
    static std::once_flag quiet;
    // A camera that is not plugged in makes the capture warn on every try; the window says so
    // once in its own words.
    std::call_once(quiet,
                   [] { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR); });
    return std::make_unique<OpenCvCameraBackend>();
}

} // namespace vantrel::gui
