#pragma once
// The signal hub, opened on the kernel as "Signaler". Any thread signals a code with values;
// every 0.05 s a pass hands the latest values of each code to its listeners on the delivery
// thread (the GUI thread through run_later, else the kernel's scheduler thread). Per code only
// the latest values wait, so a producer may signal at any rate.
//
// listen and unlisten wait for the next pass too; the pass applies the adds (a new listener
// first gets the code's last message), then the removals, then the messages.
#include "kernel/base/ordered_map.h"
#include "kernel/listener.h"
#include "kernel/module.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Runs a function on the delivery thread: the GUI's posts it, the default calls it at once.
using RunLater = std::function<void(std::function<void()>)>;

// The code a device's signal travels under: "<uid>;<code>", the code alone for uid 0.
std::string device_signal_code(int uid, std::string_view code);

class Signaler : public Module {
public:
    // The delivery job runs on `clock`; opened on a device, on the device's clock.
    explicit Signaler(const Clock& clock = Clock::system());
    explicit Signaler(Device& opener);
    ~Signaler() override;

    // Plugs the hub into the device (the kernel): the device's signals reach `signal`, and the
    // delivery job is scheduled.
    void attach(Device& device, const std::string& name, Channel& channel) override;
    void detach(Device& device, Channel& channel) override;
    // Writes "WARNING: Listener '<code>' still registered to [<names>]." for every code that
    // still has listeners, then forgets the listeners and last messages.
    void shutdown(Channel& channel) override;

    // Where passes run. Unset, a pass runs at once on the scheduler thread.
    void set_run_later(RunLater run_later);

    // Any thread. Replaces the values pending for the code; a code keeps its place in the queue
    // from its first signal since the last pass.
    void signal(const std::string& code, SignalArgs values = {});
    void listen(const std::string& code, Listener listener);
    void unlisten(const std::string& code, ListenerKey key);
    // The values last delivered for the code; a pending message is not seen.
    std::optional<SignalArgs> last_signal(std::string_view code) const;

    // The job: hands a pass to run_later unless one is running.
    void delegate_messages();
    // One delivery pass. A listener that throws is reported to the exception handler and the
    // pass goes on with the next one.
    void process_queue();
    bool processing() const { return processing_.load(std::memory_order_acquire); }

    // The live listener names of a code, in call order.
    std::vector<std::string> listener_names(std::string_view code) const;

    std::string repr() const override { return "Signaler()"; }

private:
    struct PendingAdd {
        std::string code;
        Listener listener;
    };
    struct PendingRemoval {
        std::string code;
        ListenerKey key;
    };
    // Calls the listener with the values unless its owner is gone; false when it is gone.
    bool deliver(const Listener& listener, const std::string& code, const SignalArgs& values);
    void add_listener(PendingAdd add);
    void remove_listener(const PendingRemoval& removal);
    std::string names_text(const std::vector<Listener>& listeners) const;

    // Guards the queue, the pending lists, the last messages and run_later.
    mutable std::mutex queue_mutex_;
    OrderedMap<std::string, SignalArgs> queue_;
    std::vector<PendingAdd> pending_adds_;
    std::vector<PendingRemoval> pending_removals_;
    OrderedMap<std::string, SignalArgs> last_messages_;
    RunLater run_later_;

    // Listeners are changed only by the pass; the lock lets shutdown and listener_names read
    // them from another thread. It is never held while a listener runs.
    mutable std::mutex listeners_mutex_;
    OrderedMap<std::string, std::vector<Listener>> listeners_;

    std::atomic<bool> processing_{false};
};

// A run_later for tests: queues the functions until the test drains them as its delivery
// thread.
class ManualRunLater {
public:
    RunLater function();
    // Runs every queued function, those queued meanwhile included; returns how many ran.
    std::size_t drain();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

} // namespace vantrel
