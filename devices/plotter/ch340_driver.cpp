/*
 * Sends plotter data over a serial link and reports connection state through a listener callback.
 * report() passes each state code to the listener and then records it in state_. close() also
 * drops driver_value.
 */
#include "devices/plotter/ch340_driver.h"

namespace vantrel::plotter {

// An empty listener is replaced with a no-op, so report() can always call state_listener_ without
// a check.
CH340Driver::CH340Driver(int index, StateListener state_listener,
                         std::optional<std::string> description, SerialBackend& backend)
    : index(index)
    , state_listener_(state_listener ? std::move(state_listener) : [](int) {})
    , serial_(std::move(description), backend) {}

void CH340Driver::report(int code) {
    state_listener_(code);
    state_ = code;
}

bool CH340Driver::open() {
    if (!serial_.open()) {
        report(STATE_CH340_PARAMODE_FAIL);
        return false;
    }
    report(STATE_CONNECTED);
    return true;
}

void CH340Driver::close() {
    serial_.close();
    driver_value.reset();
}

bool CH340Driver::write(std::string_view data) {
    return serial_.send(data);
}

} // namespace vantrel::plotter
