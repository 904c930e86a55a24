/*
 * FakeCameraBackend hands out sources and calibrators that keep a reference back to it and work on
 * its public fields under its single mutex, so a test can set frames_left and calibration_script,
 * then read opened() while a capture thread uses those objects. Each open records its target
 * before refuse_open is checked, so refused targets are listed too. Because of those references,
 * the backend must outlive every source and calibrator it made.
 */
#pragma once
// A camera backend for tests: cameras that deliver generated frames, a corrector that only
// sizes and reorders them, and a calibrator that answers from a script.
#include "gui/camera/camera_backend.h"

#include <deque>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace vantrel::gui::testing {

class FakeCameraBackend final : public CameraBackend {
public:
    // Each read gives a 640 x 480 blue-green-red frame, until `frames_left` reaches 0 (then no
    // frame: the camera is lost). Negative: frames for ever.
    int frames_left = -1;
    bool refuse_open = false;
    // add_view returns these one per call, front first; once the script is empty it returns a
    // default step.
    std::deque<CalibrationStep> calibration_script;

    std::vector<CameraTarget> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    std::unique_ptr<FrameSource> open(const CameraTarget& target, const CapturePause&) override {
        std::lock_guard lock(mutex_);
        opened_.push_back(target);
        if (refuse_open)
            return nullptr;
        return std::make_unique<Source>(*this);
    }
    std::unique_ptr<FrameCorrector> corrector() override { return std::make_unique<Corrector>(); }
    std::unique_ptr<CameraCalibrator> calibrator() override {
        return std::make_unique<Calibrator>(*this);
    }

private:
    class Source final : public FrameSource {
    public:
        explicit Source(FakeCameraBackend& backend)
            : backend_(backend) {}
        std::optional<cv::Mat> read(const CapturePause&) override {
            std::lock_guard lock(backend_.mutex_);
            if (backend_.frames_left == 0)
                return std::nullopt;
            // frames_left = 2 gives two frames, then reaches 0, and every later read gives
            // nothing.
            if (backend_.frames_left > 0)
                --backend_.frames_left;
            // Scalar(255, 0, 0) is blue in OpenCV's blue-green-red order, so after to_rgb a test
            // sees the pixel as (0, 0, 255).
            return cv::Mat(480, 640, CV_8UC3, cv::Scalar(255, 0, 0));
        }

    private:
        FakeCameraBackend& backend_;
    };

    class Corrector final : public FrameCorrector {
    public:
        cv::Mat correct(const cv::Mat& frame, const CorrectionSettings& settings) override {
            cv::Mat out = frame;
            // With perspective on and a bed of at least 1 x 1, the frame is scaled to twice the
            // bed's size: a 100 x 50 bed gives 200 x 100; otherwise it keeps its 640 x 480.
            if (settings.perspective && settings.bed_width >= 1 && settings.bed_height >= 1)
                cv::resize(frame, out, cv::Size(2 * settings.bed_width, 2 * settings.bed_height));
            return to_rgb(out);
        }
        cv::Mat to_rgb(const cv::Mat& frame) override {
            cv::Mat rgb;
            cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
            return rgb;
        }
    };

    class Calibrator final : public CameraCalibrator {
    public:
        explicit Calibrator(FakeCameraBackend& backend)
            : backend_(backend) {}
        CalibrationStep add_view(const cv::Mat&) override {
            std::lock_guard lock(backend_.mutex_);
            if (backend_.calibration_script.empty())
                return {};
            CalibrationStep step = backend_.calibration_script.front();
            backend_.calibration_script.pop_front();
            // samples() then reports whatever the last scripted step claimed, not a count of views
            // seen.
            samples_ = step.samples;
            return step;
        }
        std::size_t samples() const override { return samples_; }

    private:
        FakeCameraBackend& backend_;
        std::size_t samples_ = 0;
    };

    mutable std::mutex mutex_;
    std::vector<CameraTarget> opened_;
};

} // namespace vantrel::gui::testing
