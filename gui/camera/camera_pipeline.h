#pragma once
// The correction of one camera frame: fisheye undistortion with the stored calibration, the
// perspective warp of four picture corners onto the bed at 2 pixels per millimetre, and the
// camera's blue-green-red order turned into red-green-blue.
#include "gui/camera/camera_backend.h"

#include <array>

namespace vantrel::gui {

// Pixels of the corrected picture per millimetre of the bed.
inline constexpr int CAMERA_PIXELS_PER_MM = 2;

class CameraPipeline final : public FrameCorrector {
public:
    cv::Mat correct(const cv::Mat& frame, const CorrectionSettings& settings) override;
    cv::Mat to_rgb(const cv::Mat& frame) override;

    // The undistortion maps were built this many times (they are kept while the calibration
    // and the frame size stay the same).
    int map_builds() const { return map_builds_; }

private:
    cv::Mat undistort(const cv::Mat& bgr, const FisheyeCalibration& calibration);

    std::optional<FisheyeCalibration> map_calibration_;
    cv::Size map_size_;
    cv::Mat map1_, map2_;
    int map_builds_ = 0;
};

// The frame as 8-bit blue-green-red: grey and alpha frames converted, other depths scaled;
// empty for what is not a picture (no pixels, 2 channels, more than 4).
cv::Mat camera_frame_bgr(const cv::Mat& frame);

} // namespace vantrel::gui
