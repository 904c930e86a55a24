#pragma once
// A device type that does nothing of its own: no modules, so a test opens exactly the ones it
// is about, and nothing but its scheduler runs.
#include "kernel/device.h"

namespace vantrel::testing {

class IdleDevice : public Device {
public:
    IdleDevice(Device& opener, const OpenArgs& args)
        : IdleDevice(device_args(opener, args)) {}
    explicit IdleDevice(DeviceArgs a)
        : Device(a.root, a.uid, a.config) {}
};

} // namespace vantrel::testing
