#pragma once
// The fisheye lens calibration from photographs of a checkerboard of 7 x 10 squares (6 x 9
// inner corners): each view's corners are found and refined, and the lens is solved over all
// views so far. A view that leaves the solution ill-conditioned is dropped again.
#include "gui/camera/camera_backend.h"

#include <opencv2/core.hpp>
#include <vector>

namespace vantrel::gui {

class FisheyeCalibrator final : public CameraCalibrator {
public:
    // 6 corners per row, 9 rows.
    static inline const cv::Size PATTERN{6, 9};

    CalibrationStep add_view(const cv::Mat& rgb) override;
    std::size_t samples() const override { return image_points_.size(); }

    // A view given by its corners (in the pattern's order, row by row) in a picture of `size`.
    CalibrationStep add_corners(std::vector<cv::Point2d> corners, cv::Size size);

    // The 54 refined inner corners of a grey picture, or nothing when the board is not seen.
    static std::optional<std::vector<cv::Point2f>> find_corners(const cv::Mat& grey);

private:
    CalibrationStep drop_last_view();

    std::vector<std::vector<cv::Point3d>> object_points_;
    std::vector<std::vector<cv::Point2d>> image_points_;
};

// The board's corners in its own plane (x along a row, y down the rows, z 0), in square units.
std::vector<cv::Point3d> checkerboard_object_points();

} // namespace vantrel::gui
