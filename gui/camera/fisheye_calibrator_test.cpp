#include "gui/camera/fisheye_calibrator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace vantrel::gui {
namespace {

// A board of 7 x 10 squares (6 x 9 inner corners, one square unit apart) photographed through a
// fisheye lens: each pixel's ray, undistorted through the lens, meets the board's plane at
// `rotation`, `translation`. Drawn at twice the size and reduced, so the edges are smooth.
cv::Mat photographed(const cv::Matx33d& k, const cv::Vec4d& d, const cv::Vec3d& rotation,
                     const cv::Vec3d& translation) {
    constexpr int scale = 2;
    const cv::Size size(640 * scale, 480 * scale);
    cv::Matx33d scaled = k;
    scaled(0, 0) *= scale;
    scaled(1, 1) *= scale;
    scaled(0, 2) = (k(0, 2) + 0.5) * scale - 0.5;
    scaled(1, 2) = (k(1, 2) + 0.5) * scale - 0.5;
    std::vector<cv::Point2d> pixels;
    pixels.reserve(static_cast<std::size_t>(size.area()));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels.emplace_back(x, y);
    std::vector<cv::Point2d> rays;
    cv::fisheye::undistortPoints(pixels, rays, scaled, d);
    cv::Matx33d r;
    cv::Rodrigues(rotation, r);
    const cv::Matx33d to_board = r.t();
    const cv::Vec3d origin = to_board * translation;
    cv::Mat grey(size, CV_8UC1, cv::Scalar(255));
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const cv::Vec3d ray = to_board * cv::Vec3d(rays[i].x, rays[i].y, 1.0);
        const double s = std::abs(ray[2]) < 1e-12 ? -1 : origin[2] / ray[2];
        const double x = s * ray[0] - origin[0], y = s * ray[1] - origin[1];
        if (s <= 0 || x < -1 || x >= 6 || y < -1 || y >= 9)
            continue;
        if ((static_cast<int>(std::floor(x)) + static_cast<int>(std::floor(y))) % 2 == 0)
            grey.at<uchar>(static_cast<int>(i) / size.width, static_cast<int>(i) % size.width) = 0;
    }
    cv::Mat small, rgb;
    cv::resize(grey, small, cv::Size(640, 480), 0, 0, cv::INTER_AREA);
    cv::cvtColor(small, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

const cv::Matx33d lens_matrix(420, 0, 322, 0, 418, 238, 0, 0, 1);
const cv::Vec4d lens_distortion(0.05, -0.02, 0.01, -0.002);

cv::Mat view(int pose) {
    const double a = 0.35 * std::cos(pose * 1.1), b = 0.35 * std::sin(pose * 1.7);
    return photographed(lens_matrix, lens_distortion, {a, b, 0.1 * pose},
                        {-2.5, -4, 9 + 0.5 * pose});
}

TEST(FisheyeCalibrator, FindsTheInnerCornersOfABoardOrNothing) {
    cv::Mat grey;
    cv::cvtColor(view(1), grey, cv::COLOR_RGB2GRAY);
    auto corners = FisheyeCalibrator::find_corners(grey);
    ASSERT_TRUE(corners);
    EXPECT_EQ(corners->size(), 54u);
    EXPECT_FALSE(FisheyeCalibrator::find_corners(cv::Mat(480, 640, CV_8UC1, cv::Scalar(200))));
}

TEST(FisheyeCalibrator, BlankViewIsNotAPatternAndAddsNothing) {
    FisheyeCalibrator calibrator;
    auto step = calibrator.add_view(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)));
    EXPECT_EQ(step.result, CalibrationStep::Result::pattern_not_found);
    EXPECT_EQ(calibrator.samples(), 0u);
}

// Four photographs in a row each succeed, and together give back the lens they were taken with.
TEST(FisheyeCalibrator, RecoversTheLensOfTheViews) {
    FisheyeCalibrator calibrator;
    CalibrationStep step;
    for (std::size_t pose = 0; pose < 4; ++pose) {
        step = calibrator.add_view(view(static_cast<int>(pose)));
        ASSERT_EQ(step.result, CalibrationStep::Result::success) << "view " << pose;
        EXPECT_EQ(step.samples, pose + 1);
    }
    ASSERT_TRUE(step.calibration);
    const auto& m = step.calibration->camera_matrix;
    EXPECT_NEAR(m[0], lens_matrix(0, 0), 4.2);
    EXPECT_NEAR(m[4], lens_matrix(1, 1), 4.2);
    EXPECT_NEAR(m[2], lens_matrix(0, 2), 3.2);
    EXPECT_NEAR(m[5], lens_matrix(1, 2), 2.4);
    EXPECT_EQ(m[1], 0.0) << "the skew is fixed";
    EXPECT_NEAR(step.calibration->distortion[0], lens_distortion[0], 0.03);
}

// One view seen straight on says nothing of the lens: the solve is refused and the view dropped.
TEST(FisheyeCalibrator, DegenerateViewIsDroppedAgain) {
    FisheyeCalibrator calibrator;
    std::vector<cv::Point2d> flat;
    for (const cv::Point3d& p : checkerboard_object_points())
        flat.emplace_back(300 + p.x * 1e-9, 200 + p.y * 1e-9);
    auto step = calibrator.add_corners(flat, cv::Size(640, 480));
    EXPECT_EQ(step.result, CalibrationStep::Result::ill_conditioned);
    EXPECT_EQ(calibrator.samples(), 0u);
    EXPECT_FALSE(step.calibration);
}

} // namespace
} // namespace vantrel::gui
