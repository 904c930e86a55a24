// The device's threads: the scheduler loop, threads started through the device, boot, and
// the fixed shutdown sequence.
#include "kernel/base/exception_hook.h"
#include "kernel/base/textform.h"
#include "kernel/device.h"
#include "kernel/state.h"
#include "kernel/trace.h"

#include <chrono>
#include <fmt/format.h>

namespace vantrel {
namespace {
// A stuck thread is still waited for, but says so now and then.
constexpr double wait_report_seconds = 10.0;
} // namespace

// The handle goes into the "thread" table before the thread starts, so the entry exists from the
// first instruction of `fn` on. The closure captures the raw `this` for the table cleanup, and
// `self` is what keeps that pointer valid.
std::shared_ptr<ThreadHandle> Device::threaded(std::function<void()> fn, std::string name) {
    auto handle = std::make_shared<ThreadHandle>(name);
    thread_instance_add(name, handle);
    // The thread keeps its device alive: a device whose shutdown drops it from the kernel's
    // table must not be destroyed under its own running code.
    auto self = std::static_pointer_cast<Device>(weak_from_this().lock());
    // Held weakly, so the closure itself never owns the handle; it serves only to compare against
    // the table entry at the end.
    std::weak_ptr<ThreadHandle> weak_handle = handle;
    ThreadRegistry::instance().start(
        handle, [this, self = std::move(self), weak_handle, fn = std::move(fn), name] {
            try {
                fn();
            } catch (...) {
                // Catching here keeps an escaping exception from ending the process and lets the
                // cleanup below run. The report's context is "Thread <name>", for example "Thread
                // bad".
                report_exception(std::current_exception(), "Thread " + name);
            }
            // Two threads may share a name: remove the entry only while it is still ours.
            std::lock_guard lock(instances_mutex_);
            // While the entry is ours, it keeps the handle alive, so lock() succeeds and the
            // pointers match. If a newer thread of the same name replaced the entry, they differ
            // and that entry stays.
            if (auto* table = instances_.find(std::string_view("thread")))
                if (auto* entry = table->find(name))
                    if (entry->get() == weak_handle.lock().get())
                        table->erase(name);
        });
    return handle;
}

std::shared_ptr<ThreadHandle> Device::scheduler_thread() const {
    // boot may replace scheduler_ from another thread, so a copy is taken under the lock.
    std::lock_guard lock(thread_mutex_);
    return scheduler_;
}

void Device::boot() {
    VT_TRACE(*this, "boot");
    {
        std::lock_guard lock(thread_mutex_);
        // A second boot while the scheduler runs keeps the same thread. The control and the module
        // boots below still run on every boot, so a Booter booted twice counts 2.
        if (!scheduler_ || !scheduler_->is_alive())
            scheduler_ = threaded([this] { run(); }, fmt::format("Device{}", uid_));
    }
    control_instance_add("Debug Device", [this](std::span<const Value>) { enable_debug_trace(); });
    for (const auto& name : instance_names("module"))
        if (auto bootable = find_as<Bootable>("module", name))
            bootable->boot();
}

void Device::run() {
    // A stop that came before the loop started is kept, so the device still ends.
    int expected = state.load();
    // On failure compare_exchange_weak reloads `expected`, so a stop that lands meanwhile is seen
    // on the next try. Any state but TERMINATE, a pause included, becomes ACTIVE.
    while (expected != STATE_TERMINATE && !state.compare_exchange_weak(expected, STATE_ACTIVE)) {
    }
    using namespace std::chrono_literals;
    while (state.load() != STATE_END) {
        {
            std::unique_lock lock(wake_mutex_);
            // There is no predicate, so a notify from pause, resume or stop only ends the 5 ms
            // wait early; a spurious wake just brings the next pass sooner.
            wake_.wait_for(lock, 5ms);
        }
        if (state.load() == STATE_TERMINATE)
            break;
        // While paused, the state is rechecked at least every 100 ms even if a notify is missed,
        // and no pass runs.
        while (state.load() == STATE_PAUSE) {
            std::unique_lock lock(wake_mutex_);
            wake_.wait_for(lock, 100ms, [this] { return state.load() != STATE_PAUSE; });
        }
        // A stop that arrives during the pause ends the loop without one more pass.
        if (state.load() == STATE_TERMINATE)
            break;
        run_pass(clock().now());
    }
    state = STATE_END;
    // shutdown runs on this scheduler thread itself, which is why it must skip waiting for its own
    // thread. It sets the state back to TERMINATE.
    shutdown(shutdown_channel());
}

void Device::pause() {
    state = STATE_PAUSE;
    // The state is atomic and the waits in run() are timed, so notifying without wake_mutex_
    // delays a change by at most one timeout.
    wake_.notify_all();
}

void Device::resume() {
    state = STATE_ACTIVE;
    wake_.notify_all();
}

void Device::stop() {
    state = STATE_TERMINATE;
    wake_.notify_all();
}

Channel& Device::shutdown_channel() {
    // Every device reports its end on the root's channel, so one watcher there hears all of them.
    return device_root().channel("shutdown");
}

void Device::wait_thread(const ThreadHandle& thread, Channel* channel) const {
    // The wait has no limit. With a null channel it waits silently; otherwise it writes a line
    // every 10 s.
    while (!thread.wait_for(wait_report_seconds))
        if (channel)
            say(*channel, "Still waiting for thread %s.", {thread.name()});
}

void Device::wait_for_scheduler(Channel* channel) const {
    auto thread = scheduler_thread();
    // Waiting on the current thread could never end; that is the case when shutdown runs on the
    // scheduler.
    if (!thread || thread->is_current())
        return;
    wait_thread(*thread, channel);
}

void Device::say(Channel& channel, std::string_view format,
                 std::initializer_list<Value> args) const {
    // The format is translated before the values are filled in, so translations see the "%s"
    // template, not the finished text.
    channel(format_text(translate(format), args));
}

void Device::shutdown(Channel& channel) {
    VT_TRACE(*this, "shutdown", channel.name());
    state = STATE_TERMINATE;
    say(channel, "Shutting down.", {});

    // With this device as root, detach suspends signals onto `channel` and runs finalize_device;
    // flush comes after it.
    detach(*this, channel);

    say(channel, "Saving Device State: '%s'", {str()});
    flush();

    // The whole "device" table is taken out first, so the close loop below never sees the
    // children. A child's own shutdown then finds no table on this root and gets nullopt back.
    if (auto children = take_kind("device")) {
        for (const auto& [name, object] : *children) {
            auto child = std::dynamic_pointer_cast<Device>(object);
            if (!child)
                continue;
            say(channel, "Device Shutdown Started: '%s'", {child->str()});
            child->stop();
            // The child's scheduler runs its own shutdown and reports on the root's channel. A
            // child that was never booted has no thread, so this returns at once.
            child->wait_for_scheduler(&channel);
            say(channel, "Device Shutdown Finished: '%s'", {child->str()});
        }
    }

    // Controls are left in place and threads get their own pass below. close() removes each entry
    // and detaches it with the "close" channel, so these no longer appear in the later passes.
    for (const auto& kind : instance_kinds()) {
        if (kind == "control" || kind == "thread")
            continue;
        for (const auto& name : instance_names(kind)) {
            auto object = find(kind, name);
            if (!object)
                continue;
            if (auto* stoppable = dynamic_cast<Stoppable*>(object.get())) {
                stoppable->stop();
                say(channel, "Stopping %s %s: %s", {name, kind, object->str()});
            }
            say(channel, "Closing %s %s: %s", {name, kind, object->str()});
            close(kind, name);
        }
    }

    auto own = scheduler_thread();
    auto is_own = [&own](const std::shared_ptr<ThreadHandle>& t) {
        return t && (t == own || t->is_current());
    };
    if (has_instance_kind("thread")) {
        for (const auto& name : instance_names("thread")) {
            auto thread = find_as<ThreadHandle>("thread", name);
            // The cast fails for an entry that is not a ThreadHandle, or returns null if the
            // thread removed itself after the names were listed. The empty Value prints as "None".
            if (!thread) {
                say(channel, "Thread %s exited safely %s", {name, Value()});
                continue;
            }
            if (thread->finished()) {
                say(channel, "WARNING: Dead thread %s still registered to %s.",
                    {name, thread->str()});
                continue;
            }
            say(channel, "Finishing Thread %s for %s", {name, thread->str()});
            // This is the scheduler running this shutdown, or any thread running it; waiting here
            // would never end.
            if (is_own(thread)) {
                say(channel, "%s is the current shutdown thread", {name});
                continue;
            }
            say(channel, "Asking thread to stop.", {});
            thread->stop();
            say(channel, "Waiting for thread %s: %s", {name, thread->str()});
            // A waited thread erases its own entry before it ends, so it is gone before the
            // warning pass below.
            wait_thread(*thread, &channel);
            say(channel, "Thread %s finished. %s", {name, thread->str()});
        }
    } else {
        say(channel, "No threads required halting.", {});
    }

    // This detaches whatever Module is still in a table, even one filed under "thread".
    for (const auto& kind : instance_kinds()) {
        if (kind == "control")
            continue;
        for (const auto& name : instance_names(kind)) {
            auto module = find_as<Module>(kind, name);
            if (!module)
                continue;
            module->detach(*this, channel);
            say(channel, "Shutting down %s %s: %s", {name, kind, module->str()});
        }
    }

    for (const auto& kind : instance_kinds()) {
        if (kind == "control")
            continue;
        for (const auto& name : instance_names(kind)) {
            // Only the thread running this shutdown is expected to remain.
            if (kind == "thread" && is_own(find_as<ThreadHandle>(kind, name)))
                continue;
            say(channel, "WARNING: %s %s was not closed.", {kind, name});
        }
    }

    say(channel, "Shutdown.", {});

    if (is_root()) {
        // The root removes no entry here; it only sets its state active and wakes its waiters.
        resume();
        return;
    }
    Device& root = device_root();
    // The entry is named by the uid, as when the child was opened under std::to_string(uid).
    // Removing it may drop the last owner; the scheduler closure's `self` keeps this device alive
    // until the thread ends. With two children, the first leaves 1, so the root resumes; the
    // second leaves 0, so the root is stopped.
    auto left = root.remove_counting("device", std::to_string(uid_));
    if (!left || *left == 0) {
        say(channel, "All Devices are shutdown. Stopping Kernel.", {});
        root.stop();
    } else {
        root.resume();
    }
}

void Device::enable_debug_trace() {
    DebugTrace::instance().open();
    // Only module instances that are Jobs get a trace. Each call adds another trace, so after two
    // calls every traced call is written twice.
    for (const auto& name : instance_names("module"))
        if (auto job = find_as<Job>("module", name))
            job->add_trace();
    add_trace();
}

} // namespace vantrel
