/*
 * A module is a job with a name, kept under its own mutex, that belongs to a device. attach sets
 * the device, name and clock before initialize, and detach runs finalize before clearing the
 * device and marking the state ended. schedule and unschedule pass the module to its device's
 * scheduler, and they do nothing when no device is attached.
 */
#include "kernel/module.h"

#include "kernel/device.h"

#include <fmt/format.h>

namespace vantrel {

Module::Module(std::string name, std::function<void()> process, double interval,
               std::optional<int> times, const Clock& clock)
    : Job(std::move(process), interval, times, clock)
    , name_(std::move(name)) {}

std::string Module::name() const {
    std::lock_guard lock(name_mutex_);
    return name_;
}

void Module::set_name(std::string name) {
    std::lock_guard lock(name_mutex_);
    name_ = std::move(name);
}

void Module::attach(Device& device, const std::string& name, Channel& channel) {
    set_device(&device);
    set_name(name);
    // The device's clock is taken before initialize, so timing set up there already follows the
    // device.
    use_clock(device.clock());
    VT_TRACE(*this, "initialize", channel.name());
    initialize(channel);
}

void Module::detach(Device& device, Channel& channel) {
    {
        VT_TRACE(*this, "finalize", channel.name());
        finalize(channel);
    }
    set_device(nullptr);
    state = STATE_END;
}

void Module::schedule() {
    Device* owner = device();
    // A module that is not owned by a shared_ptr cannot be handed over, so it is not scheduled.
    auto self = weak_from_this().lock();
    if (owner && self)
        owner->schedule_job(std::move(self));
}

void Module::unschedule() {
    if (Device* owner = device())
        owner->unschedule_job(*this);
}

std::string Module::repr() const {
    return fmt::format("Module('{}')", name());
}

} // namespace vantrel
