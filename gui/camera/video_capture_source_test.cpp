/*
 * Tests VideoCaptureSource on three kinds of camera: a motion-JPEG file that the test writes into
 * the test temp folder, a camera index and a closed port that nothing answers, and an empty video.
 * Each pause is a lambda that returns at once. It either always lets the retries go on or counts
 * its calls and stops them after a limit, so no test sleeps.
 */
#include "gui/camera/video_capture_source.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace vantrel::gui {
namespace {

// A camera of the test: ten frames of 640 x 480 written as a motion-JPEG video.
std::filesystem::path generated_video(int frames = 10) {
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const auto path = std::filesystem::path(testing::TempDir()) /
                      ("camera-" + std::to_string(::getpid()) + ".avi");
    cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                           cv::Size(640, 480));
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(40, 120, 200));
        // The circle moves 40 pixels a frame, from x = 100 to x = 460 over ten frames, so no two
        // frames are alike.
        cv::circle(frame, {100 + 40 * i, 240}, 30, cv::Scalar(255, 255, 255), cv::FILLED);
        writer.write(frame);
    }
    return path;
}

const CapturePause no_wait = [](std::chrono::milliseconds) { return true; };

TEST(VideoCaptureSource, VideoFilePlaysOnPastItsEnd) {
    const auto path = generated_video();
    auto source = VideoCaptureSource::open(VideoFile{path.string()}, no_wait);
    ASSERT_TRUE(source);
    // Twenty-five reads of a ten-frame file pass its end twice. Each failed grab sets the position
    // back to frame 0, so the next attempt in the same read succeeds.
    for (int i = 0; i < 25; ++i) {
        auto frame = source->read(no_wait);
        ASSERT_TRUE(frame) << "frame " << i;
        EXPECT_EQ(frame->size(), cv::Size(640, 480));
        EXPECT_EQ(frame->channels(), 3);
    }
    std::filesystem::remove(path);
}

TEST(VideoCaptureSource, MissingCameraOpensNothingOrGivesNoFrame) {
    // Nothing on these machines answers at index 4 or on a closed local port.
    for (const CameraTarget& target :
         {CameraTarget{LocalCamera{4}}, CameraTarget{NetworkCamera{"http://127.0.0.1:1/cam"}}}) {
        auto source = VideoCaptureSource::open(target, no_wait);
        int pauses = 0;
        // Either outcome passes: open may give null, or it may open and then read nothing. The
        // pause refuses from its hundredth call on, which bounds the retries.
        if (source) {
            EXPECT_FALSE(source->read([&](std::chrono::milliseconds) { return ++pauses < 100; }));
        }
    }
}

TEST(VideoCaptureSource, ACutShortPauseEndsTheRetries) {
    const auto path = std::filesystem::path(testing::TempDir()) / "empty-camera.avi";
    cv::VideoWriter(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                    cv::Size(64, 48))
        .release();
    // An empty file may not open at all. Only when it does are the retries checked.
    if (auto source = VideoCaptureSource::open(VideoFile{path.string()}, no_wait)) {
        int pauses = 0;
        // The pause says yes twice and no on its third call. The grab retries then end there, well
        // short of ten attempts.
        EXPECT_FALSE(source->read([&](std::chrono::milliseconds) { return ++pauses < 3; }));
        EXPECT_LE(pauses, 3);
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace vantrel::gui
