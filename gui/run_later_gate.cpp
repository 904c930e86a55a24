/*
 * Runs or posts callables for the GUI only while the gate is open; a mutex guards the open flag
 * that close() clears.
 */
#include "gui/run_later_gate.h"

namespace vantrel::gui {

RunLaterGate::RunLaterGate(Post post, std::function<bool()> on_gui_thread)
    : post_(std::move(post))
    , on_gui_thread_(std::move(on_gui_thread)) {}

void RunLaterGate::run(std::function<void()> fn) {
    if (!fn)
        return;
    if (on_gui_thread_()) {
        if (accepting())
            fn();
        return;
    }
    // Posting while the lock is held makes close() wait for a post that is already under way.
    std::lock_guard lock(mutex_);
    if (accepting_)
        post_(std::move(fn));
}

void RunLaterGate::close() {
    std::lock_guard lock(mutex_);
    accepting_ = false;
}

bool RunLaterGate::accepting() const {
    std::lock_guard lock(mutex_);
    return accepting_;
}

} // namespace vantrel::gui
