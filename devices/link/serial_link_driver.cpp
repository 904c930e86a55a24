#include "devices/link/serial_link_driver.h"

namespace vantrel::link {

SerialLinkDriver::SerialLinkDriver(int index, StateListener state_listener,
                         std::optional<std::string> description, SerialBackend& backend)
    : index(index)
    , state_listener_(state_listener ? std::move(state_listener) : [](int) {})
    , serial_(std::move(description), backend) {}

void SerialLinkDriver::report(int code) {
    state_listener_(code);
    state_ = code;
}

bool SerialLinkDriver::open() {
    if (!serial_.open()) {
        report(STATE_CH340_PARAMODE_FAIL);
        return false;
    }
    report(STATE_CONNECTED);
    return true;
}

void SerialLinkDriver::close() {
    const bool was_open = serial_.is_open();
    serial_.close();
    driver_value.reset();
    // Without a code of its own a closed port would go on reading as connected in every
    // window that shows the connection.
    if (was_open)
        report(STATE_USB_DISCONNECTED);
}

bool SerialLinkDriver::write(std::string_view data) {
    return serial_.send(data);
}

} // namespace vantrel::link
