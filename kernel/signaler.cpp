/*
 * Runs a signal hub as a scheduled module. attach routes a device's signals into it, while signal,
 * listen and unlisten only queue work under queue_mutex_. Each run of delegate_messages either
 * processes the queue at once or posts the pass through a run-later function. A pass applies the
 * queued listener adds and removals before delivering messages, and it records each code's latest
 * values in last_messages_, which are replayed to new listeners. ManualRunLater collects posted
 * passes until a caller drains them.
 */
#include "kernel/signaler.h"

#include "kernel/base/exception_hook.h"
#include "kernel/base/output.h"
#include "kernel/device.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel {

// A uid of 0 leaves the code bare; otherwise the code is prefixed, so uid 3 and code "pos" give
// "3;pos".
std::string device_signal_code(int uid, std::string_view code) {
    if (uid == 0)
        return std::string(code);
    return fmt::format("{};{}", uid, code);
}

Signaler::Signaler(const Clock& clock)
    : Module(
          "Signaler", [this] { delegate_messages(); }, 0.05, std::nullopt, clock) {}

Signaler::Signaler(Device& opener)
    : Signaler(opener.clock()) {}

Signaler::~Signaler() = default;

void Signaler::attach(Device& device, const std::string& name, Channel& channel) {
    // The sink holds only a weak reference; if the hub is not owned by a shared_ptr, weak is empty
    // and every signal through this sink is dropped.
    std::weak_ptr<Module> weak = weak_from_this();
    device.set_signal_sink([weak](const std::string& code, const std::vector<Value>& values) {
        if (auto self = weak.lock())
            static_cast<Signaler&>(*self).signal(code, values);
    });
    Module::attach(device, name, channel);
    schedule();
}

void Signaler::detach(Device& device, Channel& channel) {
    // Attach is undone in reverse: the tick stops first, then the sink is cleared so the device no
    // longer queues into this hub.
    unschedule();
    device.set_signal_sink({});
    Module::detach(device, channel);
}

void Signaler::shutdown(Channel& channel) {
    std::vector<std::string> warnings;
    {
        std::lock_guard lock(listeners_mutex_);
        // Warnings are built under the lock but sent to the channel only after both locks are
        // released, so a channel that calls back into the hub does not deadlock.
        for (const auto& [code, listeners] : listeners_)
            if (!listeners.empty())
                warnings.push_back(fmt::format("WARNING: Listener '{}' still registered to {}.",
                                               code, names_text(listeners)));
        listeners_.clear();
    }
    {
        std::lock_guard lock(queue_mutex_);
        last_messages_.clear();
    }
    for (const auto& line : warnings)
        channel(line);
}

void Signaler::set_run_later(RunLater run_later) {
    std::lock_guard lock(queue_mutex_);
    run_later_ = std::move(run_later);
}

// This only queues; a later pass delivers. A second signal of the same code before that pass goes
// to the same key of queue_.
void Signaler::signal(const std::string& code, SignalArgs values) {
    std::lock_guard lock(queue_mutex_);
    queue_.set(code, std::move(values));
}

void Signaler::listen(const std::string& code, Listener listener) {
    std::lock_guard lock(queue_mutex_);
    pending_adds_.push_back({code, std::move(listener)});
}

void Signaler::unlisten(const std::string& code, ListenerKey key) {
    std::lock_guard lock(queue_mutex_);
    pending_removals_.push_back({code, std::move(key)});
}

std::optional<SignalArgs> Signaler::last_signal(std::string_view code) const {
    std::lock_guard lock(queue_mutex_);
    if (auto* values = last_messages_.find(code))
        return *values;
    return std::nullopt;
}

void Signaler::delegate_messages() {
    // While a pass is running, this tick does nothing and the queued work waits for a later tick.
    if (processing())
        return;
    RunLater run_later;
    {
        std::lock_guard lock(queue_mutex_);
        run_later = run_later_;
    }
    if (!run_later) {
        process_queue();
        return;
    }
    // A posted pass may run after the hub is closed: it must not reach a dead hub.
    std::weak_ptr<Module> weak = weak_from_this();
    // Without shared ownership weak_from_this is empty, and the posted pass captures this directly
    // instead.
    if (weak.expired()) {
        run_later([this] { process_queue(); });
        return;
    }
    run_later([weak] {
        if (auto self = weak.lock())
            static_cast<Signaler&>(*self).process_queue();
    });
}

void Signaler::process_queue() {
    {
        std::lock_guard lock(queue_mutex_);
        // An idle tick returns here without touching the processing flag.
        if (queue_.empty() && pending_adds_.empty() && pending_removals_.empty())
            return;
    }
    // One pass at a time; the flag is cleared on every way out, a throw included, or signals
    // would stop for good.
    bool idle = false;
    if (!processing_.compare_exchange_strong(idle, true, std::memory_order_acq_rel))
        return;
    struct ClearFlag {
        std::atomic<bool>& flag;
        ~ClearFlag() { flag.store(false, std::memory_order_release); }
    } clear_flag{processing_};

    OrderedMap<std::string, SignalArgs> messages;
    std::vector<PendingAdd> adds;
    std::vector<PendingRemoval> removals;
    {
        std::lock_guard lock(queue_mutex_);
        // Swapping the queues out under the lock lets signal, listen and unlisten go on from other
        // threads while this pass delivers.
        std::swap(messages, queue_);
        std::swap(adds, pending_adds_);
        std::swap(removals, pending_removals_);
    }

    // All adds run before all removals, so a listen and an unlisten of the same key queued in one
    // interval leave no listener.
    for (auto& add : adds)
        add_listener(std::move(add));
    for (const auto& removal : removals)
        remove_listener(removal);

    for (const auto& [code, values] : messages) {
        // The listeners are copied so delivery runs without listeners_mutex_ held, and a listener
        // that calls listener_names does not deadlock.
        std::vector<Listener> listeners;
        {
            std::lock_guard lock(listeners_mutex_);
            if (auto* list = listeners_.find(code))
                listeners = *list;
        }
        bool any_gone = false;
        for (const auto& listener : listeners)
            any_gone |= !deliver(listener, code, values);
        // Listeners whose guard has expired are pruned only for codes signalled in this pass;
        // elsewhere they stay until then, and listener_names skips them.
        if (any_gone) {
            std::lock_guard lock(listeners_mutex_);
            if (auto* list = listeners_.find(code))
                std::erase_if(*list,
                              [](const Listener& l) { return l.guard && l.guard->expired(); });
        }
        std::lock_guard lock(queue_mutex_);
        // The values are recorded after delivery, so a listener added in a later pass receives
        // them once on joining.
        last_messages_.set(code, values);
    }
}

bool Signaler::deliver(const Listener& listener, const std::string& code,
                       const SignalArgs& values) {
    // Locking the guard keeps its owner alive for the whole call; a listener with no guard always
    // runs.
    std::shared_ptr<const void> keep_alive;
    if (listener.guard) {
        keep_alive = listener.guard->lock();
        if (!keep_alive)
            return false;
    }
    try {
        if (listener.fn)
            listener.fn(values);
    } catch (...) {
        report_exception(std::current_exception(),
                         fmt::format("signal listener {} of '{}'", listener.name, code));
    }
    return true;
}

void Signaler::add_listener(PendingAdd add) {
    {
        std::lock_guard lock(listeners_mutex_);
        listeners_[add.code].push_back(add.listener);
    }
    // The last values are replayed to the new listener at once. last_signal takes queue_mutex_
    // only after listeners_mutex_ is released, so the two locks are never held together here.
    std::optional<SignalArgs> last = last_signal(add.code);
    if (last)
        deliver(add.listener, add.code, *last);
}

void Signaler::remove_listener(const PendingRemoval& removal) {
    std::string absent;
    {
        std::lock_guard lock(listeners_mutex_);
        auto* list = listeners_.find(removal.code);
        if (list) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [&](const Listener& l) { return l.key == removal.key; });
            if (it != list->end()) {
                list->erase(it);
                return;
            }
        }
        // A key that is not found, or a code never listened to, is printed rather than thrown; the
        // line lists the code's current listener names, or [] for an unknown code.
        absent = fmt::format("Value error removing: {}  {}",
                             names_text(list ? *list : std::vector<Listener>{}), removal.code);
    }
    print_line(absent);
}

std::vector<std::string> Signaler::listener_names(std::string_view code) const {
    std::vector<std::string> names;
    std::lock_guard lock(listeners_mutex_);
    if (auto* list = listeners_.find(code))
        for (const auto& l : *list)
            if (!l.guard || !l.guard->expired())
                names.push_back(l.name);
    return names;
}

std::string Signaler::names_text(const std::vector<Listener>& listeners) const {
    // Listeners named a and b give "[a, b]"; an empty list gives "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (i)
            text += ", ";
        text += listeners[i].name;
    }
    return text + "]";
}

RunLater ManualRunLater::function() {
    return [this](std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    };
}

// Each posted function runs outside the mutex, so it may post more. Those run in the same drain,
// which returns only when the queue is empty, with a count of everything it ran.
std::size_t ManualRunLater::drain() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return ran;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
        ++ran;
    }
}

std::size_t ManualRunLater::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace vantrel
