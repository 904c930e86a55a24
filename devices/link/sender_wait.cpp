/*
 * Implements every sender wait as one condition-variable wait. wake() bumps a counter that ends
 * waits for work, cancel() sets a sticky flag that ends all waits, and a sleep hook replaces the
 * wait outright.
 */
#include "devices/link/sender_wait.h"

#include "kernel/state.h"

#include <chrono>
#include <utility>

namespace vantrel::link {

bool is_held(int state) {
    return state == STATE_PAUSE || state == STATE_BUSY;
}

SenderWait::SenderWait(std::function<void(double)> sleep_hook)
    : sleep_hook_(std::move(sleep_hook)) {}

void SenderWait::wait_for(double seconds, bool by_work) {
    if (sleep_hook_) {
        sleep_hook_(seconds);
        return;
    }
    std::unique_lock lock(mutex_);
    // Only wakes after this point end the wait; one that came earlier left the counter at the
    // value taken here.
    const std::uint64_t start = wake_count_;
    cv_.wait_for(lock, std::chrono::duration<double>(seconds),
                 [&] { return cancel_.load() || (by_work && wake_count_ != start); });
}

void SenderWait::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wake_count_;
    }
    cv_.notify_all();
}

void SenderWait::cancel() {
    cancel_ = true;
    wake();
}

} // namespace vantrel::link
