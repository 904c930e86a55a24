#pragma once
// What the machine windows reach on a device: its controller (the interpreter's pipe) through
// the controller window's host, the pending bytes for the buffer view, and the interpreter's
// pulse grouping. All of it goes through the controller interface of devices/link, so any
// device type's controller serves; a device without one answers that it has none.
#include "gui/windows/controller_presenter.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace vantrel {
class Device;
}

namespace vantrel::gui {

// The controller window's host over a device.
class DeviceControllerHost final : public ControllerHost {
public:
    explicit DeviceControllerHost(Device& device)
        : device_(device) {}

    bool start() override;
    bool pause() override;
    bool resume() override;
    bool reset() override;
    bool has_controller() const override;
    bool execute(std::string_view control) override;
    std::optional<int> last_usb_state() const override;
    std::string thread_state_text(int state) const override;
    std::string connection_text(int code) const override;
    std::string board_status_text(int code) const override;
    std::int64_t packet_count() const override;
    std::int64_t rejected_count() const override;

private:
    Device& device_;
};

// The buffer view's one snapshot: the controller's pending bytes as text, or the message that
// there is none to read, and the number of characters shown.
struct PendingText {
    std::string text;
    std::size_t characters = 0;
};
PendingText pending_text(Device& device, const std::string& no_buffer_text);

// The interpreter's pulse-grouping flag, or null when the device's interpreter has none.
std::atomic<bool>* group_modulation_of(Device& device);

} // namespace vantrel::gui
