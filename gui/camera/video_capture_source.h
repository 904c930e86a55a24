#pragma once
// A camera opened through OpenCV's capture: a local camera by index (V4L2), a network camera by
// address or a video file (FFmpeg, never a pipeline description). A video file starts again at
// its end, so a recorded bed plays as a camera that keeps delivering.
#include "gui/camera/camera_backend.h"

#include <opencv2/videoio.hpp>

namespace vantrel::gui {

class VideoCaptureSource final : public FrameSource {
public:
    // Null when the capture does not open. A network camera is first waited for in steps that
    // `pause` can cut short (null then too), up to the time limit of the capture's own open.
    static std::unique_ptr<VideoCaptureSource> open(const CameraTarget& target,
                                                    const CapturePause& pause);

    std::optional<cv::Mat> read(const CapturePause& pause) override;

private:
    VideoCaptureSource(cv::VideoCapture capture, bool rewinds)
        : capture_(std::move(capture))
        , rewinds_(rewinds) {}

    cv::VideoCapture capture_;
    bool rewinds_;
};

} // namespace vantrel::gui
