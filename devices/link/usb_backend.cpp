/*
 * Wraps libusb-1.0 behind the UsbBackend interface and turns every negative libusb return into a
 * UsbError that carries the same code. One LibusbBackend holds the process's libusb context and a
 * map from small integer handles to open device handles. open() looks a device up by vendor,
 * product and position among the matches, and the calls after it resolve the handle through get().
 * close() or the destructor releases the device handle. The mutex guards the handle map, the id
 * counter and the device list kept by matching(), and is never held across a transfer.
 */
#include "devices/link/usb_backend.h"

#include <fmt/format.h>
#include <libusb.h>

#include <map>
#include <mutex>

namespace vantrel::link {
namespace {

// The message reads "call: NAME", with the name from libusb_error_name, and the status is the raw
// code cast to UsbStatus, whose values mirror libusb's.
[[noreturn]] void fail(int code, std::string_view call) {
    throw UsbError(static_cast<UsbStatus>(code),
                   fmt::format("{}: {}", call, libusb_error_name(code)));
}

// Passes non-negative results through unchanged, so a call that returns a count or a flag
// (kernel_driver_active gives 0 or 1) can be checked and used in one expression.
int check(int code, std::string_view call) {
    if (code < 0)
        fail(code, call);
    return code;
}

// Owns the array from libusb_get_device_list and frees it with unref set, dropping the list's
// reference on each device; copying is deleted so the array is never freed twice.
struct DeviceList {
    libusb_device** devices = nullptr;
    ssize_t count = 0;
    explicit DeviceList(libusb_context* context) {
        count = libusb_get_device_list(context, &devices);
        if (count < 0)
            fail(static_cast<int>(count), "libusb_get_device_list");
    }
    ~DeviceList() {
        if (devices)
            libusb_free_device_list(devices, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
};

class LibusbBackend final : public UsbBackend {
public:
    // A failed libusb_init leaves context_ null instead of throwing: available() then answers
    // false, and every call that needs the context throws NotSupported through require().
    LibusbBackend() {
        if (libusb_init(&context_) != 0)
            context_ = nullptr;
    }
    // Every handle still open is closed before libusb_exit, because libusb requires a context's
    // devices to be closed before the context is torn down.
    ~LibusbBackend() override {
        for (auto& [id, handle] : handles_)
            libusb_close(handle);
        if (context_)
            libusb_exit(context_);
    }

    // Probes the system by fetching and freeing a full device list; a negative count means there
    // is no usable USB access.
    bool available() override {
        if (!context_)
            return false;
        libusb_device** devices = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &devices);
        if (count >= 0)
            libusb_free_device_list(devices, 1);
        return count >= 0;
    }

    // Example: bus 1, address 5, id 0x1234:0xabcd and bcdUSB 0x0200 give "Bus 001 Device 005: ID
    // 1234:abcd" and "USB 2.00" on a second line. The BCD high byte is the major version and the
    // low byte the minor.
    std::vector<UsbDeviceInfo> list(int vendor, int product) override {
        std::vector<UsbDeviceInfo> found;
        for (libusb_device* device : matching(vendor, product)) {
            libusb_device_descriptor d{};
            libusb_get_device_descriptor(device, &d);
            UsbDeviceInfo info{d.idVendor, d.idProduct, libusb_get_bus_number(device),
                               libusb_get_device_address(device), {}};
            info.description =
                fmt::format("Bus {:03d} Device {:03d}: ID {:04x}:{:04x}\nUSB {:x}.{:02x}",
                            info.bus, info.address, d.idVendor, d.idProduct, d.bcdUSB >> 8,
                            d.bcdUSB & 0xff);
            found.push_back(std::move(info));
        }
        return found;
    }

    // position counts only matching devices: seen is incremented only when matches() is true,
    // because || short-circuits. Position 1 opens the second match in system order. libusb_open
    // takes its own device reference, so freeing the list on return leaves the handle valid. Ids
    // start at 1 and are never reused.
    UsbHandle open(int vendor, int product, std::size_t position) override {
        std::lock_guard lock(mutex_);
        DeviceList list(require());
        std::size_t seen = 0;
        for (ssize_t i = 0; i < list.count; ++i) {
            if (!matches(list.devices[i], vendor, product) || seen++ != position)
                continue;
            libusb_device_handle* handle = nullptr;
            check(libusb_open(list.devices[i], &handle), "libusb_open");
            handles_[next_id_] = handle;
            return next_id_++;
        }
        throw UsbError(UsbStatus::NotFound, "no such device");
    }

    void set_configuration(UsbHandle h, int configuration) override {
        check(libusb_set_configuration(get(h), configuration), "libusb_set_configuration");
    }
    // Reports the interface number of the first alternate setting of the first interface. The
    // descriptor is freed before a possible throw, so a configuration with no interfaces does not
    // leak it.
    int active_config_interface(UsbHandle h) override {
        libusb_config_descriptor* config = nullptr;
        check(libusb_get_active_config_descriptor(libusb_get_device(get(h)), &config),
              "libusb_get_active_config_descriptor");
        int number = -1;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
            number = config->interface[0].altsetting[0].bInterfaceNumber;
        libusb_free_config_descriptor(config);
        if (number < 0)
            throw UsbError(UsbStatus::NotFound, "no interface (0, 0)");
        return number;
    }
    bool kernel_driver_active(UsbHandle h, int interface) override {
        return check(libusb_kernel_driver_active(get(h), interface),
                     "libusb_kernel_driver_active") == 1;
    }
    void detach_kernel_driver(UsbHandle h, int interface) override {
        check(libusb_detach_kernel_driver(get(h), interface), "libusb_detach_kernel_driver");
    }
    void attach_kernel_driver(UsbHandle h, int interface) override {
        check(libusb_attach_kernel_driver(get(h), interface), "libusb_attach_kernel_driver");
    }
    void claim_interface(UsbHandle h, int interface) override {
        check(libusb_claim_interface(get(h), interface), "libusb_claim_interface");
    }
    void release_interface(UsbHandle h, int interface) override {
        check(libusb_release_interface(get(h), interface), "libusb_release_interface");
    }
    // The span's size is cast to 16 bits, the width of a control transfer's length field; the
    // return is the byte count libusb reports.
    int control(UsbHandle h, std::uint8_t type, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, std::span<std::uint8_t> data, unsigned timeout) override {
        return check(libusb_control_transfer(get(h), type, request, value, index, data.data(),
                                             static_cast<std::uint16_t>(data.size()), timeout),
                     "libusb_control_transfer");
    }
    int bulk(UsbHandle h, std::uint8_t endpoint, std::span<std::uint8_t> data,
             unsigned timeout) override {
        int moved = 0;
        const int code = libusb_bulk_transfer(get(h), endpoint, data.data(),
                                              static_cast<int>(data.size()), &moved, timeout);
        // A time-out that moved part of the data reports the part: the caller sees it short.
        if (code == LIBUSB_ERROR_TIMEOUT && moved > 0)
            return moved;
        check(code, "libusb_bulk_transfer");
        return moved;
    }
    // After a failed reset libusb can invalidate the device handle; the entry stays in handles_
    // until close().
    void reset(UsbHandle h) override { check(libusb_reset_device(get(h)), "libusb_reset_device"); }
    // An unknown or already closed handle is ignored, so closing twice is harmless.
    void close(UsbHandle h) override {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        if (it == handles_.end())
            return;
        libusb_close(it->second);
        handles_.erase(it);
    }

private:
    libusb_context* require() {
        if (!context_)
            throw UsbError(UsbStatus::NotSupported, "no USB backend");
        return context_;
    }
    // A device whose descriptor cannot be read counts as not matching and is skipped.
    static bool matches(libusb_device* device, int vendor, int product) {
        libusb_device_descriptor d{};
        return libusb_get_device_descriptor(device, &d) == 0 && d.idVendor == vendor &&
               d.idProduct == product;
    }
    std::vector<libusb_device*> matching(int vendor, int product) {
        // The list is freed with its references; only numbers and texts leave this call.
        std::lock_guard lock(mutex_);
        // The list is kept in a member, so the returned device pointers stay referenced until the
        // next call to matching() replaces it.
        matching_list_ = std::make_unique<DeviceList>(require());
        std::vector<libusb_device*> out;
        for (ssize_t i = 0; i < matching_list_->count; ++i)
            if (matches(matching_list_->devices[i], vendor, product))
                out.push_back(matching_list_->devices[i]);
        return out;
    }
    // The lock covers only the lookup, so transfers on different handles do not serialise on
    // mutex_. A handle that was never issued or was closed throws NoDevice.
    libusb_device_handle* get(UsbHandle h) {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        if (it == handles_.end())
            throw UsbError(UsbStatus::NoDevice, "handle closed");
        return it->second;
    }

    libusb_context* context_ = nullptr;
    std::mutex mutex_;
    std::map<UsbHandle, libusb_device_handle*> handles_;
    // Counts up from 1 and is never reused, so a stale handle cannot reach a device opened later.
    UsbHandle next_id_ = 1;
    std::unique_ptr<DeviceList> matching_list_;
};

} // namespace

// Gives user wording for the common statuses; any other value falls back to its number, e.g.
// NotFound gives "USB error -5".
std::string usb_status_text(UsbStatus status) {
    switch (status) {
    case UsbStatus::NoDevice:
        return "the device was unplugged";
    case UsbStatus::Pipe:
        return "the endpoint stalled";
    case UsbStatus::Timeout:
        return "the transfer timed out";
    case UsbStatus::Access:
        return "access was denied";
    case UsbStatus::Busy:
        return "the device is busy";
    case UsbStatus::NotSupported:
        return "the platform does not support it";
    default:
        return fmt::format("USB error {}", static_cast<int>(status));
    }
}

// A function-local static, built on the first call with thread-safe initialisation and destroyed
// at program exit, which closes any handles left open.
UsbBackend& system_usb_backend() {
    static LibusbBackend backend;
    return backend;
}

} // namespace vantrel::link
