#include "gui/redraw_job.h"

#include <cmath>

namespace vantrel::gui {

RedrawJob::RedrawJob(RunLater run_later, std::chrono::milliseconds lock_wait)
    : run_later_(std::move(run_later))
    , lock_wait_(lock_wait) {}

void RedrawJob::request_refresh() {
    if (!refresh_off_)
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

void RedrawJob::paint() {
    requested_ = false;
    if (painter_)
        painter_();
    running_ = false;
    lock_.release();
}

} // namespace vantrel::gui
