#pragma once
// The scene's redraw cycle: requests from any thread only set a mark; the device's scheduler
// runs refresh_scene at the frame rate, and when a redraw is asked for and none is under way
// it takes the redraw lock and hands the paint to the GUI thread, whose paint releases it.
// The lock is a semaphore because it is taken on one thread and released on another.
// A frame that took its whole interval or more and asked for the next one (a large design
// drawn in slices) keeps the lock and has the next one painted at once: waiting for the next
// tick would only add up to an interval to every slice. So does a frame that asked for the
// next at once: one that only put a stand-in on screen while the sharp picture is still to draw.
#include "kernel/base/clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>

namespace vantrel::gui {

class RedrawJob : public std::enable_shared_from_this<RedrawJob> {
public:
    // Runs a call on the GUI thread: at once there, posted from elsewhere (the kernel's
    // run_later). Never waits.
    using RunLater = std::function<void(std::function<void()>)>;

    explicit RedrawJob(RunLater run_later,
                       std::chrono::milliseconds lock_wait = std::chrono::seconds(1),
                       const Clock& clock = Clock::system());

    // How the paint that follows a long frame is run on the GUI thread: after the events
    // already waiting there (the pointer, the display), so that a chain of frames never keeps
    // them waiting. Unset, it goes through run_later. Set before the job is scheduled.
    void set_run_next(RunLater run_next) { run_next_ = std::move(run_next); }

    // Any thread. Ignored while refresh is off (the device's DRAW_MODE_REFRESH).
    void request_refresh();
    // Asked while a frame paints: the next one is painted as soon as this one is on screen,
    // without waiting for a tick, however quick this one was.
    void request_refresh_at_once();
    void set_refresh_off(bool off) { refresh_off_ = off; }

    // The scheduled process: the device's scheduler thread, every interval().
    void refresh_scene();

    // What the queued paint draws; empty once the frame is gone, after which a paint still
    // queued does nothing. Any thread: a device shutting down detaches its frame from its own
    // thread while the GUI thread may be painting.
    void set_painter(std::function<void()> paint);

    // 0 or less (or not a number) counts as 1 frame a second.
    void set_fps(double fps);
    double fps() const { return fps_; }
    double interval() const { return 1.0 / fps_; }

    bool requested() const { return requested_; }
    bool running() const { return running_; }

private:
    void paint();

    RunLater run_later_;
    RunLater run_next_;
    std::chrono::milliseconds lock_wait_;
    const Clock& clock_;
    std::atomic<bool> requested_ = false;
    std::atomic<bool> at_once_ = false;
    std::atomic<bool> running_ = false;
    std::atomic<bool> refresh_off_ = false;
    std::atomic<double> fps_ = 40.0;
    std::binary_semaphore lock_{1};
    std::mutex painter_mutex_;
    std::function<void()> painter_;
};

} // namespace vantrel::gui
