#pragma once
// How a controller's sender thread waits: every pause between passes, polls and retries is
// one condition-variable wait that a cancel ends at once and, where the sender waits for
// work, a wake ends too. Tests hand in a sleep hook that replaces every wait.
//
// Threads: the sender waits; any thread may wake or cancel.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vantrel::link {

// A paused or busy sender sends realtime bytes only.
bool is_held(int state);

class SenderWait {
public:
    // `sleep_hook`, when given, is called with the seconds asked for instead of waiting; it
    // must not block.
    explicit SenderWait(std::function<void(double)> sleep_hook = {});

    // Waits `seconds`; ended early by cancel(), and by wake() when `by_work` is set.
    void wait_for(double seconds, bool by_work);
    void wake();
    // Ends every wait, now and until clear_cancel().
    void cancel();
    void clear_cancel() { cancel_ = false; }
    bool cancelled() const { return cancel_.load(); }

private:
    std::function<void(double)> sleep_hook_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t wake_count_ = 0;
};

} // namespace vantrel::link
