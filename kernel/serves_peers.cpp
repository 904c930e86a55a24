/*
 * Walks a device's open modules and, recursively, its child devices, answering true at the first
 * module object that is a ServesPeers.
 */
#include "kernel/serves_peers.h"

#include "kernel/device.h"

namespace vantrel {

bool serves_peers(const Device& device) {
    for (const auto& name : device.instance_names("module"))
        if (dynamic_cast<const ServesPeers*>(device.find("module", name).get()))
            return true;
    for (const auto& name : device.instance_names("device"))
        if (auto child = device.find_as<Device>("device", name); child && child.get() != &device)
            if (serves_peers(*child))
                return true;
    return false;
}

} // namespace vantrel
