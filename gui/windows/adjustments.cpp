#include "gui/windows/adjustments.h"

#include "kernel/device.h"

namespace vantrel::gui {

void DeviceHold::hold(Device& device) {
    device_ = &device;
    device.execute("Realtime Pause");
}

void DeviceHold::release() {
    if (Device* device = std::exchange(device_, nullptr))
        device->execute("Realtime Resume");
}

std::string not_implemented_line(std::string_view handler) {
    return "Event handler '" + std::string(handler) + "' not implemented!";
}

} // namespace vantrel::gui
