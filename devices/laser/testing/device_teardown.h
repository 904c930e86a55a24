#pragma once
// For the laser tests: a device type that does nothing of its own, and the end of a device
// opened on a test kernel, then of the kernel, waiting for every thread they started.
#include "kernel/device.h"
#include "kernel/thread_registry.h"

#include <gtest/gtest.h>
#include <memory>

namespace vantrel::laser::testing {

// A device with no modules of its own, so a test opens exactly the ones it is about.
class IdleDevice : public Device {
public:
    IdleDevice(Device& opener, const OpenArgs& args)
        : IdleDevice(device_args(opener, args)) {}
    explicit IdleDevice(DeviceArgs a)
        : Device(a.root, a.uid, a.config) {}
};

inline void close_device(Device& kernel, Device& device) {
    device.stop();
    if (auto scheduler = device.scheduler_thread()) {
        EXPECT_TRUE(scheduler->wait_for(10.0));
    }
    for (const auto& name : device.instance_names("module"))
        device.close("module", name);
    kernel.stop();
    ThreadRegistry::instance().wait_all();
}

} // namespace vantrel::laser::testing
