#pragma once
// What the camera window needs of the capture and calibration library, behind one interface:
// the window is built and registered without OpenCV's capture and calibration modules too, and
// then says that it needs them (make_camera_backend() is null). Frames are OpenCV matrices
// here; they cross threads as image buffers (PictureMessage), never as toolkit bitmaps.
#include "gui/camera/camera_address.h"
#include "gui/camera/camera_texts.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>

namespace vantrel::gui {

// Waits the given time; false when the wait was cut short because the capture is closing.
using CapturePause = std::function<bool(std::chrono::milliseconds)>;

// An open camera. Used by one thread at a time (the window's capture thread, under its lock).
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next frame as the camera delivers it (blue-green-red, grey or with alpha), after up
    // to 10 grabs and 10 retrieves 50 ms apart; nothing when the camera gave none or the pause
    // was cut short.
    virtual std::optional<cv::Mat> read(const CapturePause& pause) = 0;
};

// How a frame is corrected; the bed size in millimetres.
struct CorrectionSettings {
    bool fisheye = false;
    std::optional<FisheyeCalibration> calibration;
    bool perspective = false;
    std::optional<PerspectiveCorners> corners;
    int bed_width = 0;
    int bed_height = 0;
};

// Turns camera frames into the corrected red-green-blue picture. Keeps the undistortion maps of
// the last calibration and frame size, so it belongs to one capture thread.
class FrameCorrector {
public:
    virtual ~FrameCorrector() = default;
    // 8-bit, 3 channels, red-green-blue; with the perspective on (and a bed of at least 1 x 1
    // mm) 2 x bed_width by 2 x bed_height pixels. An empty or unusable frame gives an empty one.
    virtual cv::Mat correct(const cv::Mat& frame, const CorrectionSettings& settings) = 0;
    // The colour conversion alone (the raw frames calibration works on).
    virtual cv::Mat to_rgb(const cv::Mat& frame) = 0;
};

struct CalibrationStep {
    enum class Result { pattern_not_found, ill_conditioned, success };
    Result result = Result::pattern_not_found;
    // The views the calibration holds after this step.
    std::size_t samples = 0;
    // The solved lens, on success.
    std::optional<FisheyeCalibration> calibration;
};

// Gathers checkerboard views (6 x 9 inner corners) and solves the fisheye lens over all of them.
class CameraCalibrator {
public:
    virtual ~CameraCalibrator() = default;
    virtual CalibrationStep add_view(const cv::Mat& rgb) = 0;
    virtual std::size_t samples() const = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // The opened camera, or null when it cannot be opened or the pause was cut short while
    // waiting for it (a network camera that has not answered yet).
    virtual std::unique_ptr<FrameSource> open(const CameraTarget& target,
                                              const CapturePause& pause) = 0;
    virtual std::unique_ptr<FrameCorrector> corrector() = 0;
    virtual std::unique_ptr<CameraCalibrator> calibrator() = 0;
};

// OpenCV's backend, null when the program is built without its capture and calibration
// modules. The first call turns OpenCV's own log down to errors, so a missing camera does not
// fill standard error.
std::unique_ptr<CameraBackend> make_camera_backend();

} // namespace vantrel::gui
