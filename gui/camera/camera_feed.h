#pragma once
// The camera window's capture: the camera is opened and its frames fetched on a thread of the
// feed's own (the device's `threaded`), never on the device's scheduler thread, which a grab
// that waits for a camera would hold up. Each opened camera gets a new thread; the previous one
// ends at its next step and lets go of its camera. Nothing here waits for a thread: closing
// returns at once, and a thread still inside the capture library ends when that returns.
#include "gui/camera/camera_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel::gui {

// The time between frames at `fps` frames per second; 0 means one frame every 5 seconds.
std::chrono::milliseconds camera_interval(int fps);

class CameraFeed {
public:
    // Each hook is called with the feed's lock held, so that a close() that has returned has
    // seen the last call end: a hook must not call back into the feed.
    struct Hooks {
        // Read on the capture thread before each corrected frame.
        std::function<CorrectionSettings()> corrections;
        // A frame in red-green-blue, on the capture thread: corrected, or raw when asked for.
        std::function<void(cv::Mat rgb, bool raw)> frame;
        // The camera could not be opened or gave no frame; its thread has ended.
        std::function<void()> lost;
    };
    using StartThread = std::function<void(std::function<void()> body)>;

    CameraFeed(std::shared_ptr<CameraBackend> backend, Hooks hooks, StartThread start);
    ~CameraFeed();
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    // Opens the camera on a new thread (the camera open before is let go) and fetches a frame
    // at once, then one every `interval`.
    void open(CameraTarget target, std::chrono::milliseconds interval);
    void set_interval(std::chrono::milliseconds interval);
    // The next frame, fetched at once, comes uncorrected (for the calibration).
    void fetch_raw();
    // Lets go of the camera; no hook is called after this returns.
    void close();
    bool is_open() const;
    std::chrono::milliseconds interval() const;

private:
    struct State;
    static void run(std::shared_ptr<State> state, std::uint64_t generation, CameraTarget target);

    std::shared_ptr<State> state_;
    StartThread start_;
};

} // namespace vantrel::gui
