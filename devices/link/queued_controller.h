#pragma once
// The part every controller over a send queue and a sender thread shares: the answers a window
// asks for (state, pending bytes, pause, resume), and the sender's waits, state changes and
// reports. A board's controller adds its start (its own sender steps), its reset and its port.
//
// Threads: as SendQueue and SenderThread; `state` is the controller's module state, which
// every thread reads.
#include "devices/link/controller.h"
#include "devices/link/send_queue.h"
#include "devices/link/sender_thread.h"
#include "kernel/base/value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::link {

class QueuedController : public Controller {
public:
    int controller_state() const override { return state_.load(); }
    // An active, idle, starting or line-busy sender is held; see SenderThread::pause.
    void pause() override { sender_.pause(); }
    void resume() override { sender_.resume(); }
    std::size_t pending_bytes() const override { return queue_.buffered(); }

    // --- Pipe ---
    std::size_t length() const override { return queue_.length(); }
    std::optional<std::string> pending_snapshot() const override { return queue_.snapshot(); }

    bool is_sender_running() const { return sender_.running(); }

protected:
    // `state` (the module's) outlives this; `owner` gives the device the controller reports
    // on, null when it has none; `sleep_hook` replaces every wait of the sender (tests).
    QueuedController(std::atomic<int>& state, Padding padding, std::function<Device*()> owner,
                     std::function<void(double)> sleep_hook);

    // The sender thread, unless it runs, with the board's steps; `keep_alive` is the
    // controller itself, held by the thread until it ends.
    void start_sender(std::shared_ptr<void> keep_alive, const SenderThread::Hooks& hooks) {
        sender_.start(std::move(keep_alive), hooks);
    }
    void set_state(int next) { sender_.set_state(next); }
    // The sender's own step from the state it saw; a pause or abort that came meanwhile wins.
    void replace_state(int seen, int next) { sender_.replace_state(seen, next); }
    // Waits `seconds`; woken early by stop(), and by new work when `by_work` is set.
    void wait_for(double seconds, bool by_work) { sender_.wait_for(seconds, by_work); }
    void wake() { sender_.wake(); }
    bool cancelled() const { return sender_.cancelled(); }

    void signal(const std::string& code, std::vector<Value> values);
    void channel_line(std::string_view name, std::string_view text);
    // `pipe;buffer` with the pending figure.
    void signal_buffer();

    SendQueue queue_;
    SenderThread sender_;

private:
    std::atomic<int>& state_;
    std::function<Device*()> owner_;
};

} // namespace vantrel::link
