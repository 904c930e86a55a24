#pragma once
// The adjustments window holds the device while it is open: "Realtime Pause" when it opens and
// "Realtime Resume" once when it closes (a device without those controls runs on). Its override
// sliders and buttons have no effect yet; each press says so on standard output.
#include <string>
#include <string_view>

namespace vantrel {
class Device;
}

namespace vantrel::gui {

class DeviceHold {
public:
    void hold(Device& device);
    // The resume, once; nothing without a hold.
    void release();

private:
    Device* device_ = nullptr;
};

// "Event handler '<name>' not implemented!"
std::string not_implemented_line(std::string_view handler);

} // namespace vantrel::gui
