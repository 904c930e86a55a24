#pragma once
// The CH341 chip run as an EPP 1.9 parallel port, the way the laser boards sit behind it.
// CH341LibusbDriver does each job of the chip vendor's library with USB control and bulk
// transfers, under the vendor's function names. Two front-ends give the controllers one small
// interface (open, close, write a frame, read the 6 status bytes, read the chip version): one
// over libusb, one over the vendor's own library, which exists only on Windows, so on this
// platform that front-end always refuses. Every step of connecting is reported to a state
// listener as a connection-state code, or a text (a found device's description).
//
// Not guarded: the controller serialises every call on one front-end.
#include "devices/link/usb_backend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace vantrel::laser {

// The USB seam belongs to the link room; the drivers and the controllers above them speak its
// names as their own.
using link::ConnectionError;
using link::ConnectionRefused;
using link::system_usb_backend;
using link::usb_status_text;
using link::UsbBackend;
using link::UsbDeviceInfo;
using link::UsbError;
using link::UsbHandle;
using link::UsbStatus;

inline constexpr int USB_LOCK_VENDOR = 0x1A86;
inline constexpr int USB_LOCK_PRODUCT = 0x5512;
inline constexpr std::uint8_t BULK_WRITE_ENDPOINT = 0x02;
inline constexpr std::uint8_t BULK_READ_ENDPOINT = 0x82;
inline constexpr int CH341_PARA_MODE_EPP19 = 1;
inline constexpr std::uint8_t mCH341_PARA_CMD_STS = 0xA0;
inline constexpr std::uint8_t mCH341_PARA_CMD_W0 = 0xA6;
inline constexpr std::uint8_t mCH341_PARA_CMD_W1 = 0xA7;
inline constexpr std::uint8_t mCH341_VENDOR_WRITE = 0x40;
inline constexpr std::uint8_t mCH341_VENDOR_READ = 0xC0;
inline constexpr std::uint8_t mCH341_PARA_INIT = 0xB1;
inline constexpr std::uint8_t mCH341_SET_PARA_MODE = 0x9A;
inline constexpr std::uint8_t mCH341A_GET_VER = 0x5F;

using StateReport = std::variant<int, std::string>;
using StateListener = std::function<void(const StateReport&)>;
using StatusBytes = std::array<std::uint8_t, 6>;

class CH341LibusbDriver {
public:
    explicit CH341LibusbDriver(UsbBackend& backend, StateListener listener = {});
    ~CH341LibusbDriver();
    CH341LibusbDriver(const CH341LibusbDriver&) = delete;
    CH341LibusbDriver& operator=(const CH341LibusbDriver&) = delete;

    // The index, or -1 when the chip could not be opened (the reason was reported).
    int CH341OpenDevice(int index = 0);
    void CH341CloseDevice(int index = 0);
    // The transfers throw ConnectionError naming the chip and what went wrong.
    void CH341InitParallel(int index = 0, int mode = CH341_PARA_MODE_EPP19);
    void CH341SetParaMode(int index = 0, int mode = CH341_PARA_MODE_EPP19);
    void CH341EppWrite(int index, std::span<const std::uint8_t> buffer, int pipe = 0);
    void CH341EppWriteData(int index, std::span<const std::uint8_t> buffer) {
        CH341EppWrite(index, buffer, 0);
    }
    void CH341EppWriteAddr(int index, std::span<const std::uint8_t> buffer) {
        CH341EppWrite(index, buffer, 1);
    }
    StatusBytes CH341GetStatus(int index = 0);
    // Second byte x 256 + first byte; a reply shorter than two bytes is a connection error.
    int CH341GetVerIC(int index = 0);

    // The USB identity of an open chip.
    const UsbDeviceInfo* info(int index) const;
    // "the CH341 chip at bus 1, address 4" (or "the CH341 chip 0" when not open).
    std::string describe(int index) const;

    // The last code reported.
    int state = -1;

private:
    struct OpenChip {
        UsbHandle handle;
        int interface;
        UsbDeviceInfo info;
    };
    void report(int code);
    void report_text(std::string text);
    OpenChip& chip(int index);
    [[noreturn]] void transfer_failed(int index, std::string_view what, const std::string& why);

    UsbBackend& backend_;
    StateListener listener_;
    std::map<int, OpenChip> devices_;
};

// A front-end: what a controller holds as its driver.
class CH341Driver {
public:
    explicit CH341Driver(StateListener listener);
    virtual ~CH341Driver() = default;

    // Opens and initialises the chip, reporting every step; nothing when already open.
    // Throws ConnectionRefused.
    void open();
    virtual void close() = 0;
    // The 32-byte frame; throws ConnectionError.
    virtual void write(std::span<const std::uint8_t> packet) = 0;
    virtual StatusBytes get_status() = 0;
    virtual int get_chip_version() = 0;
    // Reports the code and keeps it.
    void set_status(int code);
    // Opens the chip at i and applies the filters: true when kept, false when rejected (and
    // closed). A chip that cannot be opened refuses the connection, ending a scan.
    virtual bool try_open(int i) = 0;
    // Says who the driver is talking to, for messages.
    virtual std::string describe() const = 0;
    bool is_open() const { return driver_value.has_value(); }

    // Filters, -1 when not set; the controller rewrites them before each open.
    int index = -1, bus = -1, address = -1, serial = -1, chipv = -1;
    int driver_index = 0;
    std::optional<int> driver_value;
    int state = -1;

protected:
    virtual int driver_code() const = 0;
    // Mode 1; the libusb side refuses on failure, the vendor's gives nothing to react to.
    virtual void init_parallel() = 0;
    void reject();

    StateListener listener_;
};

class LibusbCH341Driver final : public CH341Driver {
public:
    LibusbCH341Driver(UsbBackend& backend, StateListener listener = {});
    void close() override;
    void write(std::span<const std::uint8_t> packet) override;
    StatusBytes get_status() override;
    int get_chip_version() override;
    bool try_open(int i) override;
    std::string describe() const override { return low_.describe(driver_index); }

private:
    int driver_code() const override;
    void init_parallel() override;

    CH341LibusbDriver low_;
};

// The vendor library's calls, as the front-end relies on them. Loaded once by the platform;
// tests hand in their own.
struct VendorCH341Api {
    std::function<long(unsigned long index)> open_device;
    std::function<void(unsigned long index)> close_device;
    std::function<bool(unsigned long index, unsigned long mode)> init_parallel;
    std::function<bool(unsigned long index, const std::uint8_t* buffer, std::uint32_t* length)>
        epp_write_data;
    std::function<bool(unsigned long index, std::uint32_t* status)> get_status;
    std::function<unsigned long(unsigned long index)> get_ver_ic;
};

// The library of this platform; none here, where it does not exist.
std::optional<VendorCH341Api> load_vendor_ch341_api();

class VendorCH341Driver final : public CH341Driver {
public:
    // Throws ConnectionRefused when there is no library.
    explicit VendorCH341Driver(std::optional<VendorCH341Api> api, StateListener listener = {});
    void close() override;
    void write(std::span<const std::uint8_t> packet) override;
    StatusBytes get_status() override;
    int get_chip_version() override;
    bool try_open(int i) override;
    std::string describe() const override;

private:
    int driver_code() const override;
    void init_parallel() override;

    VendorCH341Api api_;
};

// The USB settings a board's controller copies into its driver before each open.
struct UsbFilters {
    int index = -1, bus = -1, address = -1, serial = -1, chipv = -1;
};
void apply_filters(CH341Driver& driver, const UsbFilters& filters);

using VendorLoader = std::function<std::optional<VendorCH341Api>()>;

// Tries the libusb front-end, then the vendor library's, opening the first that connects: on
// success `opened` runs with it (a controller reads the chip version there), then
// INFO_USB_DRIVER with the driver's code and STATE_CONNECTED go to `listener`. Null when
// neither connects (the reasons were reported).
std::unique_ptr<CH341Driver> detect_driver_and_open(
    UsbBackend& backend, const VendorLoader& vendor, const UsbFilters& filters,
    const StateListener& listener, const std::function<void(CH341Driver&)>& opened = {});

} // namespace vantrel::laser
