#include "gui/camera/video_capture_source.h"

#include "gui/camera/network_camera_probe.h"

namespace vantrel::gui {

namespace {

constexpr int ATTEMPTS = 10;
constexpr std::chrono::milliseconds BETWEEN_ATTEMPTS{50};
constexpr int NETWORK_TIMEOUT_MS = 5000;

// Up to ATTEMPTS tries of `step`, BETWEEN_ATTEMPTS apart; false when all failed or the pause
// was cut short.
template <class Step> bool with_retries(const CapturePause& pause, Step step) {
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (step())
            return true;
        if (!pause(BETWEEN_ATTEMPTS))
            return false;
    }
    return false;
}

} // namespace

std::unique_ptr<VideoCaptureSource> VideoCaptureSource::open(const CameraTarget& target,
                                                             const CapturePause& pause) {
    if (const auto* network = std::get_if<NetworkCamera>(&target))
        if (wait_for_camera_answer(network->address, pause,
                                   std::chrono::milliseconds(NETWORK_TIMEOUT_MS)) !=
            CameraAnswer::answered)
            return nullptr;
    cv::VideoCapture capture;
    bool rewinds = false;
    try {
        if (const auto* local = std::get_if<LocalCamera>(&target)) {
            capture.open(local->index, cv::CAP_V4L2);
        } else if (const auto* network = std::get_if<NetworkCamera>(&target)) {
            // The camera has answered; one that stops answering now would otherwise hold the
            // capture thread, and with it the program's exit, for FFmpeg's own 30 seconds.
            capture.open(network->address, cv::CAP_FFMPEG,
                         {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, NETWORK_TIMEOUT_MS,
                          cv::CAP_PROP_READ_TIMEOUT_MSEC, NETWORK_TIMEOUT_MS});
        } else {
            capture.open(std::get<VideoFile>(target).path, cv::CAP_FFMPEG);
            rewinds = true;
        }
    } catch (const cv::Exception&) {
        return nullptr;
    }
    if (!capture.isOpened())
        return nullptr;
    return std::unique_ptr<VideoCaptureSource>(new VideoCaptureSource(std::move(capture), rewinds));
}

std::optional<cv::Mat> VideoCaptureSource::read(const CapturePause& pause) {
    try {
        auto grab = [&] {
            if (capture_.grab())
                return true;
            if (rewinds_)
                capture_.set(cv::CAP_PROP_POS_FRAMES, 0);
            return false;
        };
        if (!with_retries(pause, grab))
            return std::nullopt;
        // A fresh matrix each time: the capture may reuse the buffer it retrieved into.
        cv::Mat frame;
        if (!with_retries(pause, [&] { return capture_.retrieve(frame) && !frame.empty(); }))
            return std::nullopt;
        return frame;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

} // namespace vantrel::gui
