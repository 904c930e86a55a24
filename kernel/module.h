#pragma once
// The one lifecycle object: everything a device opens by name is a Module. The device attaches
// it (attach -> initialize) and later detaches it (detach -> finalize). A module is also a
// scheduled job that its device's scheduler thread runs.
#include "kernel/channels.h"
#include "kernel/job.h"
#include "kernel/open_args.h"
#include "kernel/state.h"

#include <atomic>
#include <memory>
#include <string>

namespace vantrel {

class Device;

class Module : public Job, public std::enable_shared_from_this<Module> {
public:
    explicit Module(std::string name = {}, std::function<void()> process = {},
                    double interval = 1.0, std::optional<int> times = std::nullopt,
                    const Clock& clock = Clock::system());

    // The instance name under which the owning device holds it.
    std::string name() const;
    // The owning device; null before attach and after detach. The device closes its modules
    // before it dies, so this never dangles while attached.
    Device* device() const { return device_.load(std::memory_order_acquire); }

    std::atomic<int> state{STATE_INITIALIZE};

    // Sets device and name, then initializes. The kernel's own modules override this to
    // publish themselves on the device first, then call the base.
    virtual void attach(Device& device, const std::string& name, Channel& channel);
    // Finalizes, then clears the device and ends in STATE_END.
    virtual void detach(Device& device, Channel& channel);
    // Set-up on a fresh open: settings, listeners, a window.
    virtual void initialize(Channel& channel) {}
    // Tear-down on close: unlisten, persist, close a window.
    virtual void finalize(Channel& channel) {}
    // Notice that the owner is shutting down. The device's own shutdown stops and closes its
    // modules instead of calling this.
    virtual void shutdown(Channel& channel) {}

    // On and off the device's job list; no device or already listed does nothing.
    void schedule();
    void unschedule();

    std::string repr() const override;

protected:
    void set_name(std::string name);
    void set_device(Device* device) { device_.store(device, std::memory_order_release); }

private:
    mutable std::mutex name_mutex_;
    std::string name_;
    std::atomic<Device*> device_{nullptr};
};

// Operations that a module offers or not. The device tests for them with dynamic_cast: the
// shutdown writes "Stopping ..." only for instances that can stop.
class Restorable {
public:
    virtual ~Restorable() = default;
    // A second open of the same instance name hands its arguments here.
    virtual void restore(const OpenArgs& args) = 0;
};

class Stoppable {
public:
    virtual ~Stoppable() = default;
    virtual void stop() = 0;
};

class Closable {
public:
    virtual ~Closable() = default;
    // The instance's own close, called by the device's close before detaching it.
    virtual void close() = 0;
};

class Bootable {
public:
    virtual ~Bootable() = default;
    virtual void boot() = 0;
};

class HasThreadState {
public:
    virtual ~HasThreadState() = default;
    virtual int thread_state() const = 0;
};

} // namespace vantrel
