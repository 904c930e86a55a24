#include "gui/redraw_job.h"

#include <cmath>

namespace vantrel::gui {

RedrawJob::RedrawJob(RunLater run_later, std::chrono::milliseconds lock_wait, const Clock& clock)
    : run_later_(std::move(run_later))
    , lock_wait_(lock_wait)
    , clock_(clock) {}

void RedrawJob::request_refresh() {
    if (!refresh_off_)
        requested_ = true;
}

void RedrawJob::request_refresh_at_once() {
    if (refresh_off_)
        return;
    at_once_ = true;
    requested_ = true;
}

void RedrawJob::set_fps(double fps) {
    fps_ = fps > 0 && std::isfinite(fps) ? fps : 1.0;
}

void RedrawJob::refresh_scene() {
    if (!requested_ || running_.exchange(true))
        return;
    if (!lock_.try_acquire_for(lock_wait_)) {
        // A paint still waiting on the GUI thread: drop this request rather than queue more.
        requested_ = false;
        running_ = false;
        return;
    }
    // The queued call keeps the job alive; the frame it paints is looked up on arrival.
    run_later_([self = shared_from_this()] { self->paint(); });
}

void RedrawJob::set_painter(std::function<void()> paint) {
    std::lock_guard lock(painter_mutex_);
    painter_ = std::move(paint);
}

void RedrawJob::paint() {
    requested_ = false;
    at_once_ = false;
    // A copy, called unlocked: the painter may be taken back while it draws.
    std::function<void()> painter;
    {
        std::lock_guard lock(painter_mutex_);
        painter = painter_;
    }
    if (!painter) {
        running_ = false;
        lock_.release();
        return;
    }
    const TimePoint start = clock_.now();
    painter();
    const bool due = at_once_ || to_seconds(clock_.now() - start) >= interval();
    bool attached = false;
    {
        std::lock_guard lock(painter_mutex_);
        attached = static_cast<bool>(painter_);
    }
    if (due && requested_ && !refresh_off_ && attached) {
        // The next frame is due already: painted at once, the lock still held for it.
        (run_next_ ? run_next_ : run_later_)([self = shared_from_this()] { self->paint(); });
        return;
    }
    running_ = false;
    lock_.release();
}

} // namespace vantrel::gui
