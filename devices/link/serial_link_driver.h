#pragma once
// The serial adapter in the driver shape the controllers expect of a connection: open, close,
// write, status and chip version, reporting connection-state codes to a listener.
#include "devices/link/connection_states.h"
#include "devices/link/serial_link.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::link {

class SerialLinkDriver {
public:
    using StateListener = std::function<void(int)>;

    // The port is looked up and opened here.
    explicit SerialLinkDriver(int index = -1, StateListener state_listener = {},
                         std::optional<std::string> description = std::nullopt,
                         SerialBackend& backend = system_serial_backend());

    // Reports STATE_CONNECTED and gives true, or reports STATE_CH340_PARAMODE_FAIL and gives
    // false: the connection is refused.
    bool open();
    void close();
    // False when the bytes did not all reach the port; the caller treats that as a connection
    // error and sends them again, never as sent.
    bool write(std::string_view data);
    // The last code reported; none before the first.
    std::optional<int> get_status() const { return state_.load(); }
    std::optional<int> get_chip_version() const { return std::nullopt; }

    // The port text this adapter was made for; a controller whose `com` has changed since
    // makes a new adapter.
    const std::optional<std::string>& description() const { return serial_.description(); }
    SerialLink& serial() { return serial_; }

    void set_write_timeout(std::chrono::milliseconds timeout) {
        serial_.set_write_timeout(timeout);
    }
    void set_cancel_check(std::function<bool()> cancelled) {
        serial_.set_cancel_check(std::move(cancelled));
    }

    // Kept for the controllers; no effect on the port.
    int index = -1;
    int driver_index = 0;
    std::optional<int> driver_value;

private:
    void report(int code);

    StateListener state_listener_;
    // Written by whichever thread opens (sender or GUI), read by the sender's status poll.
    std::atomic<std::optional<int>> state_{std::nullopt};
    SerialLink serial_;
};

} // namespace vantrel::link
