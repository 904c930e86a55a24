#include "gui/camera/camera_pipeline.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace vantrel::gui {

namespace {

cv::Mat camera_matrix_of(const FisheyeCalibration& calibration) {
    cv::Mat k(3, 3, CV_64F);
    for (int i = 0; i < 9; ++i)
        k.at<double>(i / 3, i % 3) = calibration.camera_matrix[static_cast<std::size_t>(i)];
    return k;
}

cv::Mat distortion_of(const FisheyeCalibration& calibration) {
    cv::Mat d(4, 1, CV_64F);
    for (int i = 0; i < 4; ++i)
        d.at<double>(i, 0) = calibration.distortion[static_cast<std::size_t>(i)];
    return d;
}

} // namespace

cv::Mat camera_frame_bgr(const cv::Mat& frame) {
    if (frame.empty() || frame.dims != 2)
        return {};
    cv::Mat bytes = frame;
    if (frame.depth() != CV_8U) {
        // 16-bit cameras and float frames: scaled into 0..255 as their range is.
        double scale = 1.0;
        if (frame.depth() == CV_16U)
            scale = 1.0 / 257.0;
        else if (frame.depth() == CV_32F || frame.depth() == CV_64F)
            scale = 255.0;
        frame.convertTo(bytes, CV_MAKETYPE(CV_8U, frame.channels()), scale);
    }
    cv::Mat bgr;
    switch (bytes.channels()) {
    case 1:
        cv::cvtColor(bytes, bgr, cv::COLOR_GRAY2BGR);
        return bgr;
    case 3:
        return bytes;
    case 4:
        cv::cvtColor(bytes, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    default:
        return {};
    }
}

cv::Mat CameraPipeline::undistort(const cv::Mat& bgr, const FisheyeCalibration& calibration) {
    if (!map_calibration_ || *map_calibration_ != calibration || map_size_ != bgr.size()) {
        const cv::Mat k = camera_matrix_of(calibration);
        cv::fisheye::initUndistortRectifyMap(k, distortion_of(calibration),
                                             cv::Mat::eye(3, 3, CV_64F), k, bgr.size(), CV_16SC2,
                                             map1_, map2_);
        map_calibration_ = calibration;
        map_size_ = bgr.size();
        ++map_builds_;
    }
    cv::Mat out;
    cv::remap(bgr, out, map1_, map2_, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    return out;
}

cv::Mat CameraPipeline::correct(const cv::Mat& frame, const CorrectionSettings& settings) {
    cv::Mat picture = camera_frame_bgr(frame);
    if (picture.empty())
        return {};
    if (settings.fisheye && settings.calibration) {
        try {
            picture = undistort(picture, *settings.calibration);
        } catch (const cv::Exception&) {
            // A calibration that cannot be inverted (a zero focal length typed into the
            // settings): the frame is shown uncorrected rather than not at all.
            map_calibration_.reset();
        }
    }
    // A bed of 0 mm would ask for a picture of no pixels.
    if (settings.perspective && settings.bed_width >= 1 && settings.bed_height >= 1) {
        const PerspectiveCorners corners =
            settings.corners.value_or(picture_corners(picture.cols, picture.rows));
        std::array<cv::Point2f, 4> from;
        for (std::size_t i = 0; i < 4; ++i)
            from[i] = {static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)};
        const float w = static_cast<float>(CAMERA_PIXELS_PER_MM * settings.bed_width);
        const float h = static_cast<float>(CAMERA_PIXELS_PER_MM * settings.bed_height);
        const std::array<cv::Point2f, 4> to{{{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}}};
        cv::Mat warped;
        try {
            const cv::Mat m = cv::getPerspectiveTransform(from.data(), to.data());
            cv::warpPerspective(picture, warped, m,
                                cv::Size(CAMERA_PIXELS_PER_MM * settings.bed_width,
                                         CAMERA_PIXELS_PER_MM * settings.bed_height));
        } catch (const cv::Exception&) {
            // Corners dragged onto one line span no area: the bed stays dark until they move.
            warped = cv::Mat::zeros(CAMERA_PIXELS_PER_MM * settings.bed_height,
                                    CAMERA_PIXELS_PER_MM * settings.bed_width, CV_8UC3);
        }
        picture = warped;
    }
    return to_rgb(picture);
}

cv::Mat CameraPipeline::to_rgb(const cv::Mat& frame) {
    const cv::Mat bgr = camera_frame_bgr(frame);
    if (bgr.empty())
        return {};
    // A fresh matrix for every frame: the last frame is kept by the signal hub and must not
    // share a buffer the next frame writes.
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

} // namespace vantrel::gui
