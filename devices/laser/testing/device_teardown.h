#pragma once
// For the laser tests: the end of a device opened on a test kernel, then of the kernel, waiting
// for every thread they started.
#include "kernel/device.h"
#include "kernel/thread_registry.h"

#include <gtest/gtest.h>
#include <memory>

namespace vantrel::laser::testing {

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
