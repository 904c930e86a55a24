#pragma once
// The USB calls the CH341 drivers make, behind one interface: libusb-1.0 on a real system, a
// scripted fake in the tests. Handles are small numbers the backend hands out at open; every
// failing call throws UsbError with the libusb error code, so a driver can tell a missing
// platform feature (detach on a system that cannot) from a real fault.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::link {

// The board would not connect: no chip, a chip rejected by a filter, a failed set-up step.
class ConnectionRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transfer failed on a connected board: unplugged, stalled, timed out, cut short.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Error codes, the values of libusb's own.
enum class UsbStatus : int {
    Io = -1,
    InvalidParam = -2,
    Access = -3,
    NoDevice = -4,
    NotFound = -5,
    Busy = -6,
    Timeout = -7,
    Overflow = -8,
    Pipe = -9, // a stalled endpoint
    Interrupted = -10,
    NoMemory = -11,
    NotSupported = -12,
    Other = -99,
};

class UsbError : public std::runtime_error {
public:
    UsbError(UsbStatus status, const std::string& what) : std::runtime_error(what), status(status) {}
    UsbStatus status;
};

// Words for a user: "unplugged", "stalled", ...
std::string usb_status_text(UsbStatus status);

struct UsbDeviceInfo {
    int vendor = 0;
    int product = 0;
    int bus = 0;
    int address = 0;
    // Printable, possibly several lines.
    std::string description;
};

using UsbHandle = int;

class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    // False when the system offers no USB access at all (no usbfs, no context).
    virtual bool available() = 0;
    // The devices with this vendor and product id, in the system's order.
    virtual std::vector<UsbDeviceInfo> list(int vendor, int product) = 0;
    // Opens the device at `position` of list(vendor, product).
    virtual UsbHandle open(int vendor, int product, std::size_t position) = 0;
    virtual void set_configuration(UsbHandle handle, int configuration) = 0;
    // The number of interface (0, 0) of the active configuration.
    virtual int active_config_interface(UsbHandle handle) = 0;
    // Throws UsbError NotSupported where the platform cannot tell.
    virtual bool kernel_driver_active(UsbHandle handle, int interface) = 0;
    virtual void detach_kernel_driver(UsbHandle handle, int interface) = 0;
    virtual void attach_kernel_driver(UsbHandle handle, int interface) = 0;
    virtual void claim_interface(UsbHandle handle, int interface) = 0;
    virtual void release_interface(UsbHandle handle, int interface) = 0;
    // The bytes moved. OUT transfers send `data`, IN transfers fill it.
    virtual int control(UsbHandle handle, std::uint8_t request_type, std::uint8_t request,
                        std::uint16_t value, std::uint16_t index, std::span<std::uint8_t> data,
                        unsigned timeout_ms) = 0;
    virtual int bulk(UsbHandle handle, std::uint8_t endpoint, std::span<std::uint8_t> data,
                     unsigned timeout_ms) = 0;
    virtual void reset(UsbHandle handle) = 0;
    virtual void close(UsbHandle handle) = 0;
};

// libusb-1.0, one context for the process, made on first use.
UsbBackend& system_usb_backend();

} // namespace vantrel::link
