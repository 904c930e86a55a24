/*
 * Finds a board's inner corners in a grey picture and feeds each view's corners to OpenCV's
 * fisheye calibration, solved again over every view kept so far. object_points_ and image_points_
 * grow together, one entry per view: a view is appended before the solve and popped again when the
 * solve throws or gives a non-finite number. Both vectors therefore stay the same length, and
 * samples() counts only views whose solve succeeded.
 */
#include "gui/camera/fisheye_calibrator.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace vantrel::gui {

// Row by row, the order add_corners expects; 6 x 9 gives 54 points one unit apart.
std::vector<cv::Point3d> checkerboard_object_points() {
    std::vector<cv::Point3d> points;
    for (int j = 0; j < FisheyeCalibrator::PATTERN.height; ++j)
        for (int i = 0; i < FisheyeCalibrator::PATTERN.width; ++i)
            points.emplace_back(i, j, 0);
    return points;
}

std::optional<std::vector<cv::Point2f>> FisheyeCalibrator::find_corners(const cv::Mat& grey) {
    std::vector<cv::Point2f> corners;
    // Corner finding needs one 8-bit channel; anything else, including the empty picture add_view
    // leaves for an unmatched type, counts as no board.
    if (grey.empty() || grey.type() != CV_8UC1)
        return std::nullopt;
    if (!cv::findChessboardCorners(grey, PATTERN, corners,
                                   cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_FAST_CHECK |
                                       cv::CALIB_CB_NORMALIZE_IMAGE))
        return std::nullopt;
    // Refines each corner in a 7 x 7 pixel window (half-size 3), stopping after 30 rounds or a
    // move under 0.1 pixel.
    cv::cornerSubPix(grey, corners, cv::Size(3, 3), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 30, 0.1));
    return corners;
}

CalibrationStep FisheyeCalibrator::add_view(const cv::Mat& rgb) {
    cv::Mat grey;
    if (rgb.type() == CV_8UC3)
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    else if (rgb.type() == CV_8UC1)
        grey = rgb;
    auto corners = find_corners(grey);
    if (!corners)
        return {CalibrationStep::Result::pattern_not_found, samples(), std::nullopt};
    // The float corners are widened to double for the solver; the grey copy has the input's size.
    return add_corners(std::vector<cv::Point2d>(corners->begin(), corners->end()), grey.size());
}

// Undoes the append add_corners made, so a failed view leaves no trace, and reports
// ill_conditioned with the count as it was before that view.
CalibrationStep FisheyeCalibrator::drop_last_view() {
    object_points_.pop_back();
    image_points_.pop_back();
    return {CalibrationStep::Result::ill_conditioned, samples(), std::nullopt};
}

CalibrationStep FisheyeCalibrator::add_corners(std::vector<cv::Point2d> corners, cv::Size size) {
    object_points_.push_back(checkerboard_object_points());
    image_points_.push_back(std::move(corners));
    cv::Mat k, d;
    std::vector<cv::Mat> rotations, translations;
    try {
        // CALIB_CHECK_COND makes the solve throw on an ill-conditioned view, which the catch turns
        // into a dropped view; CALIB_FIX_SKEW keeps the matrix's skew entry at 0.
        cv::fisheye::calibrate(
            object_points_, image_points_, size, k, d, rotations, translations,
            cv::fisheye::CALIB_RECOMPUTE_EXTRINSIC | cv::fisheye::CALIB_CHECK_COND |
                cv::fisheye::CALIB_FIX_SKEW,
            cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 1e-6));
    } catch (const cv::Exception&) {
        return drop_last_view();
    }
    FisheyeCalibration solved;
    for (int i = 0; i < 9; ++i)
        solved.camera_matrix[static_cast<std::size_t>(i)] = k.at<double>(i / 3, i % 3);
    for (int i = 0; i < 4; ++i)
        solved.distortion[static_cast<std::size_t>(i)] = d.at<double>(i);
    // A solve that ran away gives numbers no stored text could hold.
    for (double v : solved.camera_matrix)
        if (!std::isfinite(v))
            return drop_last_view();
    for (double v : solved.distortion)
        if (!std::isfinite(v))
            return drop_last_view();
    return {CalibrationStep::Result::success, samples(), solved};
}

} // namespace vantrel::gui
