/*
 * Wires a send queue and a sender thread together. Each signal and line goes to whatever device
 * `owner` returns at the moment of that report.
 */
#include "devices/link/queued_controller.h"

#include "devices/link/controller_output.h"

namespace vantrel::link {

QueuedController::QueuedController(std::atomic<int>& state, Padding padding,
                                   std::function<Device*()> owner,
                                   std::function<void(double)> sleep_hook)
    : queue_(padding)
    , sender_(state, queue_, owner, std::move(sleep_hook))
    , state_(state)
    , owner_(std::move(owner)) {}

void QueuedController::signal(const std::string& code, std::vector<Value> values) {
    signal_on(owner_(), code, std::move(values));
}

void QueuedController::channel_line(std::string_view name, std::string_view text) {
    line_on(owner_(), name, text);
}

void QueuedController::signal_buffer() {
    // The figure counts the queue and both buffers, but not preempted bytes that are still
    // unstaged.
    signal("pipe;buffer", {Value(pending_bytes())});
}

} // namespace vantrel::link
