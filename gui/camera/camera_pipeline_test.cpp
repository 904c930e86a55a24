#include "gui/camera/camera_pipeline.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace vantrel::gui {
namespace {

CorrectionSettings perspective_on(int bed_width = 310, int bed_height = 210) {
    CorrectionSettings settings;
    settings.perspective = true;
    settings.bed_width = bed_width;
    settings.bed_height = bed_height;
    return settings;
}

cv::Mat grey_frame(int width, int height, int type = CV_8UC3) {
    return cv::Mat(height, width, type, cv::Scalar::all(90));
}

TEST(CameraPipeline, PerspectiveGivesTwicePixelsOfTheBedInThreeChannels) {
    CameraPipeline pipeline;
    for (const cv::Mat& frame : {grey_frame(640, 480), grey_frame(1920, 1080), grey_frame(33, 17),
                                 grey_frame(640, 480, CV_8UC1), grey_frame(640, 480, CV_8UC4)}) {
        const cv::Mat out = pipeline.correct(frame, perspective_on());
        EXPECT_EQ(out.cols, 620) << frame.cols << "x" << frame.rows;
        EXPECT_EQ(out.rows, 420);
        EXPECT_EQ(out.type(), CV_8UC3);
    }
}

// Four dots at the stored corners land at the output's four corners.
TEST(CameraPipeline, CornersMapOntoTheBedsCorners) {
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar::all(0));
    const PerspectiveCorners corners{{{100, 60}, {560, 80}, {600, 440}, {40, 400}}};
    const std::array<cv::Scalar, 4> colours{cv::Scalar(0, 0, 255), cv::Scalar(0, 255, 0),
                                            cv::Scalar(255, 0, 0), cv::Scalar(255, 255, 255)};
    for (std::size_t i = 0; i < 4; ++i)
        cv::circle(frame, cv::Point(static_cast<int>(corners[i].x), static_cast<int>(corners[i].y)),
                   6, colours[i], cv::FILLED);
    CorrectionSettings settings = perspective_on();
    settings.corners = corners;
    const cv::Mat out = CameraPipeline().correct(frame, settings);
    ASSERT_EQ(out.size(), cv::Size(620, 420));
    const std::array<cv::Point, 4> bed_corners{{{1, 1}, {618, 1}, {618, 418}, {1, 418}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Vec3b rgb = out.at<cv::Vec3b>(bed_corners[i]);
        const cv::Scalar& bgr = colours[i];
        EXPECT_EQ(rgb, cv::Vec3b(static_cast<uchar>(bgr[2]), static_cast<uchar>(bgr[1]),
                                 static_cast<uchar>(bgr[0])))
            << "corner " << i;
    }
}

TEST(CameraPipeline, BlueFromTheCameraIsBlueInRedGreenBlue) {
    const cv::Mat blue(4, 4, CV_8UC3, cv::Scalar(255, 0, 0));
    const cv::Mat out = CameraPipeline().correct(blue, {});
    ASSERT_EQ(out.size(), blue.size());
    EXPECT_EQ(out.at<cv::Vec3b>(1, 1), cv::Vec3b(0, 0, 255));
    EXPECT_NE(out.data, blue.data) << "every frame gets a buffer of its own";
}

TEST(CameraPipeline, BedOfZeroSkipsThePerspective) {
    const cv::Mat frame = grey_frame(640, 480);
    for (auto [w, h] : {std::pair{0, 210}, std::pair{310, 0}, std::pair{-5, -5}}) {
        const cv::Mat out = CameraPipeline().correct(frame, perspective_on(w, h));
        EXPECT_EQ(out.size(), frame.size()) << w << "x" << h;
    }
}

TEST(CameraPipeline, CornersOnOneLineGiveADarkBedInsteadOfAnError) {
    CorrectionSettings settings = perspective_on();
    settings.corners = PerspectiveCorners{{{0, 0}, {10, 10}, {20, 20}, {30, 30}}};
    const cv::Mat out = CameraPipeline().correct(grey_frame(640, 480), settings);
    EXPECT_EQ(out.size(), cv::Size(620, 420));
}

TEST(CameraPipeline, FramesThatAreNoPictureGiveNothing) {
    CameraPipeline pipeline;
    EXPECT_TRUE(pipeline.correct(cv::Mat(), perspective_on()).empty());
    EXPECT_TRUE(pipeline.correct(cv::Mat(8, 8, CV_8UC2, cv::Scalar::all(1)), {}).empty());
    const cv::Mat deep(8, 8, CV_16UC3, cv::Scalar::all(65535));
    EXPECT_EQ(pipeline.correct(deep, {}).at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
}

TEST(CameraPipeline, UndistortionMapsAreKeptWhileLensAndSizeStay) {
    CorrectionSettings settings;
    settings.fisheye = true;
    settings.calibration =
        FisheyeCalibration{{400, 0, 320, 0, 400, 240, 0, 0, 1}, {0.05, 0.01, 0, 0}};
    CameraPipeline pipeline;
    cv::Mat frame = grey_frame(640, 480);
    cv::rectangle(frame, {300, 220, 40, 40}, cv::Scalar::all(255), cv::FILLED);
    const cv::Mat first = pipeline.correct(frame, settings);
    pipeline.correct(frame, settings);
    EXPECT_EQ(pipeline.map_builds(), 1);
    EXPECT_EQ(first.size(), frame.size());
    // The centre of the lens stays where it is.
    EXPECT_EQ(first.at<cv::Vec3b>(240, 320), cv::Vec3b(255, 255, 255));
    settings.calibration->distortion[0] = 0.1;
    pipeline.correct(frame, settings);
    pipeline.correct(grey_frame(320, 240), settings);
    EXPECT_EQ(pipeline.map_builds(), 3);
    settings.fisheye = false;
    pipeline.correct(frame, settings);
    EXPECT_EQ(pipeline.map_builds(), 3);
}

} // namespace
} // namespace vantrel::gui
