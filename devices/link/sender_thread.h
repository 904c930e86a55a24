#pragma once
// The life of a controller's sender thread "_thread_data_send": started by the first write, it
// takes turns until the controller's own turn ends it, a pause holds it (realtime bytes still
// go), and stop() waits for it to send what is queued. The controller gives the turn (one
// chunk: send it, or say why not) and keeps its port, its counters and its failure lines; this
// class keeps the state loop, the waits, the start and the finish.
//
// Threads: start, pause, resume, wake and stop from any thread; the turn runs on the sender
// thread only. The controller's `state` is the one every thread reads.
#include "devices/link/send_queue.h"
#include "devices/link/sender_wait.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel {
class Device;
class ThreadHandle;
} // namespace vantrel

namespace vantrel::link {

// What one turn of the sender came to.
enum class Turn {
    Sent,  // a chunk went out: the sender is active
    Idle,  // nothing could go: the sender is idle and waits for work, a little longer each time
    Again, // the turn has waited by itself (a refused port, a failed write) and tries again
    Busy,  // nothing could go, but the line still carries bytes the port took: the sender is
           // busy (a state that holds nothing back) and looks again within a quarter second
    Done,  // the sender ends: the quit sequence went out, or the job was given up
};

class SenderThread {
public:
    struct Hooks {
        // Runs on the sender thread before its first turn.
        std::function<void()> begin;
        // One turn; never null.
        std::function<Turn()> turn;
        // Runs on the sender thread after its last turn, before the state is STATE_END.
        std::function<void()> end;
    };

    // `state` and `queue` are the controller's and outlive this; `owner` gives the device the
    // state is announced on (may give null); `sleep_hook` replaces every wait (tests).
    SenderThread(std::atomic<int>& state, const SendQueue& queue, std::function<Device*()> owner,
                 std::function<void(double)> sleep_hook = {});
    ~SenderThread();

    // Starts the thread on the owner unless it runs; `keep_alive` (the controller) is held by
    // the thread until it ends. False when it was not started (no device, or no controller).
    bool start(std::shared_ptr<void> keep_alive, const Hooks& hooks);
    bool running() const;

    // The state, announced as `pipe;thread` on the owner.
    void set_state(int next);
    // Only from `seen`: a pause or a stop another thread set in between is kept.
    void replace_state(int seen, int next);

    // An active, idle, starting or line-busy sender is paused; a paused one goes on. A busy
    // hold (the board's "!") is the controller's: resume() leaves it.
    void pause();
    // Paused, or held busy by the board: only realtime bytes go. The busy state of a line that
    // still carries the job holds nothing back.
    bool holds() const;
    void resume();

    // Waits of the sender: woken early by stop(), and by new work when `by_work` is set.
    void wait_for(double seconds, bool by_work) { wait_.wait_for(seconds, by_work); }
    void wake() { wait_.wake(); }
    bool cancelled() const { return wait_.cancelled(); }
    void cancel() { wait_.cancel(); }
    // The idle wait between two turns that found nothing: 0.02 s more each time, up to 1 s.
    void idle_wait();

    // The controller counts a chunk handed on; stop() waits while the count moves.
    void progressed() { progress_.fetch_add(1); }

    // Waits for a running sender to end after `quit` has queued the quit sequence. The sender
    // is cancelled once `cancel_now(quiet)` says so, `quiet` being the time since the last
    // chunk; then the queue is dropped. Gives the count of the job's bytes dropped (the queue
    // less the quit sequence's `quit_bytes`; 0 when the sender ended by itself), none when no
    // sender ran (or this is the sender thread).
    std::optional<std::size_t>
    stop(const std::function<void()>& quit,
         const std::function<bool(std::chrono::steady_clock::duration quiet)>& cancel_now,
         SendQueue& queue, std::size_t quit_bytes);

private:
    void run(Hooks hooks);

    std::atomic<int>& state_;
    const SendQueue& queue_;
    std::function<Device*()> owner_;
    SenderWait wait_;
    std::atomic<std::uint64_t> progress_{0};
    // The busy state was set by a Busy turn, not by a hold; set before the state, and cleared by
    // every state set from outside the turn loop.
    std::atomic<bool> line_busy_{false};
    int idle_turns_ = 0; // sender thread only

    mutable std::mutex mutex_;
    bool running_ = false;
    std::shared_ptr<ThreadHandle> thread_;
};

} // namespace vantrel::link
