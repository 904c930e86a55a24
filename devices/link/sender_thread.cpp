/*
 * Runs a controller's sender thread. start() launches run() on the owner device; run() asks the
 * turn hook for one chunk at a time and maps each Turn to a state and a wait; stop() waits for the
 * thread to end after a quit sequence and cancels it once progress has stalled long enough. Other
 * threads change the shared atomic state through pause() and resume(), so the loop replaces only a
 * state it has just read. line_busy_ tells a busy state the loop set apart from a busy hold.
 */
#include "devices/link/sender_thread.h"

#include "devices/link/controller_output.h"
#include "kernel/device.h"
#include "kernel/state.h"
#include "kernel/thread_registry.h"

#include <algorithm>
#include <utility>

namespace vantrel::link {

SenderThread::SenderThread(std::atomic<int>& state, const SendQueue& queue,
                           std::function<Device*()> owner, std::function<void(double)> sleep_hook)
    : state_(state)
    , queue_(queue)
    , owner_(std::move(owner))
    , wait_(std::move(sleep_hook)) {}

SenderThread::~SenderThread() = default;

bool SenderThread::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void SenderThread::set_state(int next) {
    // Clearing the flag first means a busy state set from outside always counts as a hold in
    // holds().
    line_busy_ = false;
    set_thread_state(owner_(), state_, next);
}

void SenderThread::replace_state(int seen, int next) {
    // The flag is cleared only when the state still matches; a state another thread set in between
    // stays in force together with its flag.
    if (state_.load() == seen)
        line_busy_ = false;
    replace_thread_state(owner_(), state_, seen, next);
}

bool SenderThread::holds() const {
    const int s = state_.load();
    // Busy is a hold unless the loop set it for a line that is still carrying bytes.
    return is_held(s) && !(s == STATE_BUSY && line_busy_.load());
}

bool SenderThread::start(std::shared_ptr<void> keep_alive, const Hooks& hooks) {
    std::lock_guard lock(mutex_);
    if (running_)
        return true;
    Device* owner = owner_();
    if (!owner || !keep_alive)
        return false;
    // Setting running_ under the mutex makes a concurrent start() return true; it is reset on a
    // throw so that a later start() can try again.
    running_ = true;
    wait_.clear_cancel();
    set_state(STATE_INITIALIZE);
    try {
        // The lambda holds a copy of keep_alive, so the controller lives as long as the thread.
        thread_ = owner->threaded([this, keep_alive, hooks] { run(hooks); }, "_thread_data_send");
    } catch (...) {
        running_ = false;
        throw;
    }
    // The program's end stops every thread: the sender's waits end at once. The controller
    // may be gone by then.
    std::weak_ptr<void> weak = keep_alive;
    // A weak pointer keeps the stop hook from holding the controller alive; the hook touches the
    // wait only while the controller still exists.
    thread_->set_stop([this, weak] {
        if (auto alive = weak.lock())
            wait_.cancel();
    });
    return true;
}

void SenderThread::pause() {
    const int s = state_.load();
    if (s == STATE_ACTIVE || s == STATE_IDLE || s == STATE_INITIALIZE ||
        (s == STATE_BUSY && line_busy_.load()))
        set_state(STATE_PAUSE);
}

void SenderThread::resume() {
    if (state_.load() == STATE_PAUSE)
        set_state(STATE_ACTIVE);
    wake();
}

void SenderThread::idle_wait() {
    // The clamp comes before the wait. Successive idle turns wait 0, 0.02 and 0.04 s, and from the
    // 51st on each waits 1 s, while the counter never climbs past 51.
    idle_turns_ = std::min(idle_turns_, 50);
    wait_for(0.02 * idle_turns_, true);
    ++idle_turns_;
}

void SenderThread::run(Hooks hooks) {
    idle_turns_ = 0;
    if (hooks.begin)
        hooks.begin();
    // Finish runs whenever the loop is left, by break or by return on Done. It calls end(), then
    // under the mutex sets STATE_END, clears running_ and drops thread_, so a later start() can
    // launch afresh.
    struct Finish {
        SenderThread& sender;
        const Hooks& hooks;
        ~Finish() {
            if (hooks.end)
                hooks.end();
            std::lock_guard lock(sender.mutex_);
            sender.set_state(STATE_END);
            sender.running_ = false;
            sender.thread_.reset();
        }
    } finish{*this, hooks};

    while (!cancelled()) {
        int s = state_.load();
        if (s == STATE_END || s == STATE_TERMINATE)
            break;
        // This moves to active only from the state just read, so a pause that arrived since then
        // is kept.
        if (s == STATE_INITIALIZE)
            replace_state(s, STATE_ACTIVE);
        // Realtime bytes go even while held, so only an empty preempt side lets a held sender
        // sleep; new work wakes it early.
        if (holds() && !queue_.has_realtime()) {
            wait_for(0.25, true);
            continue;
        }
        const Turn turn = hooks.turn();
        if (cancelled())
            break;
        // The state is re-read because another thread may have paused or terminated during the
        // turn; settled keeps that state from being overwritten.
        s = state_.load();
        const bool settled = holds() || s == STATE_TERMINATE;
        switch (turn) {
        case Turn::Sent:
            idle_turns_ = 0;
            if (!settled && s != STATE_ACTIVE)
                replace_state(s, STATE_ACTIVE);
            break;
        case Turn::Idle:
            if (!settled && s != STATE_IDLE)
                replace_state(s, STATE_IDLE);
            idle_wait();
            break;
        case Turn::Busy:
            idle_turns_ = 0;
            if (!settled && s != STATE_BUSY) {
                // The flag is set before the swap so that holds() never sees a loop-set busy state
                // without it. It is undone if another thread changed the state first, and only a
                // won swap is announced.
                line_busy_ = true;
                if (!state_.compare_exchange_strong(s, STATE_BUSY))
                    line_busy_ = false;
                else
                    signal_on(owner_(), "pipe;thread", {Value(STATE_BUSY)});
            }
            wait_for(0.25, true);
            break;
        case Turn::Again:
            break;
        case Turn::Done:
            return;
        }
    }
}

std::optional<std::size_t>
SenderThread::stop(const std::function<void()>& quit,
                   const std::function<bool(std::chrono::steady_clock::duration quiet)>& cancel_now,
                   SendQueue& queue, std::size_t quit_bytes) {
    std::shared_ptr<ThreadHandle> thread;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return std::nullopt;
        // The handle is copied out under the lock because Finish may reset thread_ at any moment.
        thread = thread_;
    }
    // Waiting on the current thread would wait for its own end.
    if (!thread || thread->is_current())
        return std::nullopt;
    quit();
    using Steady = std::chrono::steady_clock;
    auto last_change = Steady::now();
    std::uint64_t seen = progress_.load();
    std::optional<Steady::time_point> cancelled_at;
    // This polls every 0.05 s, and each change in progress_ resets the quiet time handed to
    // cancel_now.
    while (!thread->wait_for(0.05)) {
        const auto now = Steady::now();
        if (progress_.load() != seen) {
            seen = progress_.load();
            last_change = now;
        }
        if (!cancelled_at && cancel_now(now - last_change)) {
            cancel();
            cancelled_at = now;
        }
        // A cancelled write ends within its cancel check; past that something is wrong, and
        // the thread registry still joins the thread at the end of the program.
        if (cancelled_at && now - *cancelled_at > std::chrono::seconds(2))
            break;
    }
    // A sender that ended without being cancelled dropped nothing.
    if (!cancelled_at)
        return 0;
    const std::size_t pending = queue.clear();
    // For example, 120 bytes cleared with a 5-byte quit sequence gives 115. A count below
    // quit_bytes gives 0 instead of wrapping.
    return pending >= quit_bytes ? pending - quit_bytes : 0;
}

} // namespace vantrel::link
