/*
 * Opens a CH341 USB chip, puts it into parallel mode and moves data and status through it,
 * reporting each connection step to a listener as a state code. CH341LibusbDriver does the USB
 * work over a UsbBackend and keeps each open chip's handle and interface under its index. The
 * CH341Driver front-ends run the open sequence and apply the index, version and location filters:
 * one runs over that low-level driver, the other over the vendor library's API.
 * detect_driver_and_open tries the libusb front-end first and turns to the vendor one only after a
 * refusal.
 */
#include "devices/laser/ch341_driver.h"

#include "devices/link/connection_states.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace vantrel::laser {
namespace {

using namespace vantrel::link;

constexpr unsigned control_timeout_ms = 500;
constexpr unsigned transfer_timeout_ms = 200;
// Each bulk write carries one command byte followed by at most this many data bytes, 32 bytes in
// all.
constexpr std::size_t epp_piece = 31;

// Puts a tab after every newline, so the continuation lines of a multi-line device description are
// indented in the state report.
std::string tabbed(std::string_view text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '\n')
            out.push_back('\t');
    }
    return out;
}

} // namespace

// --- low level ---

CH341LibusbDriver::CH341LibusbDriver(UsbBackend& backend, StateListener listener)
    : backend_(backend)
    , listener_(std::move(listener)) {}

// Closes every handle still held, without the reset and the state reports that CH341CloseDevice
// gives.
CH341LibusbDriver::~CH341LibusbDriver() {
    for (auto& [index, chip] : devices_)
        backend_.close(chip.handle);
}

// State always holds the last code that was reported.
void CH341LibusbDriver::report(int code) {
    state = code;
    if (listener_)
        listener_(StateReport(code));
}

void CH341LibusbDriver::report_text(std::string text) {
    if (listener_)
        listener_(StateReport(std::move(text)));
}

// Returns the index on success and -1 on any failure, reporting each step as it goes. A failure
// after the handle is opened goes through refuse, which closes the handle.
int CH341LibusbDriver::CH341OpenDevice(int index) {
    report(STATE_CONNECTING);
    if (!backend_.available()) {
        report(STATE_DRIVER_NO_BACKEND);
        return -1;
    }
    std::optional<UsbHandle> handle;
    auto refuse = [&] {
        if (handle)
            backend_.close(*handle);
        report(STATE_CONNECTION_FAILED);
        return -1;
    };
    report(STATE_DRIVER_LIBUSB);
    report(STATE_DRIVER_FINDING_DEVICES);
    std::vector<UsbDeviceInfo> found;
    try {
        // Only chips with the USB_LOCK_VENDOR and USB_LOCK_PRODUCT ids are listed, and an error
        // while listing counts as a failed connection.
        found = backend_.list(USB_LOCK_VENDOR, USB_LOCK_PRODUCT);
    } catch (const UsbError&) {
        return refuse();
    }
    if (found.empty()) {
        report(STATE_DEVICE_NOT_FOUND);
        return refuse();
    }
    for (const auto& device : found) {
        report(STATE_DEVICE_FOUND);
        report_text(tabbed(device.description));
    }
    // The index picks one of the listed chips in listing order: with two chips found, index 2 is
    // rejected.
    if (index < 0 || static_cast<std::size_t>(index) >= found.size()) {
        report(STATE_DEVICE_REJECTED);
        return refuse();
    }
    try {
        handle = backend_.open(USB_LOCK_VENDOR, USB_LOCK_PRODUCT, static_cast<std::size_t>(index));
    } catch (const UsbError&) {
        return refuse();
    }

    report(STATE_USB_SET_CONFIG);
    // A failed set-configuration is only reported, and opening goes on with whatever configuration
    // is active.
    try {
        backend_.set_configuration(*handle, 1);
        report(STATE_USB_SET_CONFIG_SUCCESS);
    } catch (const UsbError&) {
        report(STATE_USB_SET_CONFIG_FAIL);
    }
    report(STATE_USB_SET_ACTIVE_CONFIG);
    int interface = 0;
    try {
        // Every later step needs the interface number read from the active configuration, so a
        // failure here ends the open.
        interface = backend_.active_config_interface(*handle);
        report(STATE_USB_SET_ACTIVE_CONFIG_SUCCESS);
    } catch (const UsbError&) {
        report(STATE_USB_SET_ACTIVE_CONFIG_FAIL);
        return refuse();
    }

    try {
        if (backend_.kernel_driver_active(*handle, interface)) {
            report(STATE_USB_DETACH_KERNEL);
            try {
                backend_.detach_kernel_driver(*handle, interface);
                report(STATE_USB_DETACH_KERNEL_SUCCESS);
            } catch (const UsbError&) {
                report(STATE_USB_DETACH_KERNEL_FAIL);
                return refuse();
            }
        }
    } catch (const UsbError& e) {
        // A backend that cannot ask about or detach kernel drivers answers NotSupported, which is
        // reported and tolerated; any other error ends the open.
        if (e.status != UsbStatus::NotSupported) {
            report(STATE_USB_DETACH_KERNEL_FAIL);
            return refuse();
        }
        report(STATE_USB_DETACH_KERNEL_NOT_IMPLEMENTED);
    }

    report(STATE_USB_CLAIM_INTERFACE);
    bool claimed = false;
    // The claim is tried at most twice. After the first failure the interface is released, with
    // any error ignored, before the second try.
    for (int attempt = 0; attempt < 2 && !claimed; ++attempt) {
        try {
            backend_.claim_interface(*handle, interface);
            claimed = true;
        } catch (const UsbError&) {
            if (attempt == 0) {
                try {
                    backend_.release_interface(*handle, interface);
                } catch (const UsbError&) {
                }
            }
        }
    }
    if (!claimed) {
        report(STATE_USB_CLAIM_INTERFACE_FAIL);
        return refuse();
    }
    report(STATE_USB_CLAIM_INTERFACE_SUCCESS);
    report(STATE_USB_CONNECTED);
    // Later calls find the handle, the interface and the device info under the same index that is
    // returned here.
    devices_[index] = OpenChip{*handle, interface, found[static_cast<std::size_t>(index)]};
    return index;
}

void CH341LibusbDriver::CH341CloseDevice(int index) {
    report(STATE_USB_SET_DISCONNECTING);
    auto it = devices_.find(index);
    // An index that is not open only gets the disconnecting and disconnected reports.
    if (it == devices_.end()) {
        report(STATE_USB_DISCONNECTED);
        return;
    }
    // The record is copied and erased before any USB step, so chip() refuses this index from here
    // on even if a step below fails.
    const OpenChip chip = it->second;
    devices_.erase(it);
    // Each step reports its start and then its success or failure, and a failed step does not stop
    // the steps after it.
    auto step = [&](int begin, int success, int failure, auto&& action) {
        report(begin);
        try {
            action();
            report(success);
        } catch (const UsbError&) {
            report(failure);
        }
    };
    step(STATE_USB_ATTACH_KERNEL, STATE_USB_ATTACH_KERNEL_SUCCESS, STATE_USB_ATTACH_KERNEL_FAIL,
         [&] { backend_.attach_kernel_driver(chip.handle, chip.interface); });
    step(STATE_USB_RELEASE_INTERFACE, STATE_USB_RELEASE_INTERFACE_SUCCESS,
         STATE_USB_RELEASE_INTERFACE_FAIL,
         [&] { backend_.release_interface(chip.handle, chip.interface); });
    // The handle outlives the reset below; it is given back last.
    step(STATE_USB_DISPOSING_RESOURCES, STATE_USB_DISPOSING_RESOURCES_SUCCESS,
         STATE_USB_DISPOSING_RESOURCES_FAIL, [] {});
    step(STATE_USB_RESET, STATE_USB_RESET_SUCCESS, STATE_USB_RESET_FAIL,
         [&] { backend_.reset(chip.handle); });
    backend_.close(chip.handle);
    report(STATE_USB_DISCONNECTED);
}

const UsbDeviceInfo* CH341LibusbDriver::info(int index) const {
    auto it = devices_.find(index);
    return it == devices_.end() ? nullptr : &it->second.info;
}

std::string CH341LibusbDriver::describe(int index) const {
    if (const auto* i = info(index))
        return fmt::format("the CH341 chip at bus {}, address {}", i->bus, i->address);
    return fmt::format("the CH341 chip {}", index);
}

CH341LibusbDriver::OpenChip& CH341LibusbDriver::chip(int index) {
    auto it = devices_.find(index);
    if (it == devices_.end())
        throw ConnectionError(fmt::format("{} is not open", describe(index)));
    return it->second;
}

void CH341LibusbDriver::transfer_failed(int index, std::string_view what, const std::string& why) {
    throw ConnectionError(fmt::format("{} of {}: {}", what, describe(index), why));
}

void CH341LibusbDriver::CH341InitParallel(int index, int mode) {
    OpenChip& c = chip(index);
    // Modes below 256 go into the high byte with 2 in the low byte, so mode 3 gives 0x0302; larger
    // modes are only shifted.
    const auto value = static_cast<std::uint16_t>(mode < 256 ? (mode << 8) | 2 : mode << 8);
    try {
        backend_.control(c.handle, mCH341_VENDOR_WRITE, mCH341_PARA_INIT, value, 0, {},
                         control_timeout_ms);
    } catch (const UsbError& e) {
        transfer_failed(index, "Parallel set-up", usb_status_text(e.status));
    }
}

void CH341LibusbDriver::CH341SetParaMode(int index, int mode) {
    OpenChip& c = chip(index);
    // The length argument carries the mode; no data goes with it.
    (void)mode;
    try {
        backend_.control(c.handle, mCH341_VENDOR_WRITE, mCH341_SET_PARA_MODE, 0x2525,
                         static_cast<std::uint16_t>(index), {}, control_timeout_ms);
    } catch (const UsbError& e) {
        transfer_failed(index, "Parallel mode", usb_status_text(e.status));
    }
}

// Splits the buffer into pieces of up to 31 bytes and sends each as its own bulk write, led by the
// W0 command byte for pipe 0 or by W1 for any other pipe. For example, 70 bytes go out as writes
// of 32, 32 and 9 bytes, and an empty buffer sends nothing.
void CH341LibusbDriver::CH341EppWrite(int index, std::span<const std::uint8_t> buffer, int pipe) {
    OpenChip& c = chip(index);
    std::vector<std::uint8_t> piece;
    piece.reserve(epp_piece + 1);
    for (std::size_t at = 0; at < buffer.size(); at += epp_piece) {
        const std::size_t n = std::min(epp_piece, buffer.size() - at);
        piece.assign(1, pipe == 0 ? mCH341_PARA_CMD_W0 : mCH341_PARA_CMD_W1);
        piece.insert(piece.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at),
                     buffer.begin() + static_cast<std::ptrdiff_t>(at + n));
        int moved = 0;
        try {
            moved = backend_.bulk(c.handle, BULK_WRITE_ENDPOINT, piece, transfer_timeout_ms);
        } catch (const UsbError& e) {
            transfer_failed(index, "Write", usb_status_text(e.status));
        }
        // A short write throws, but the pieces already sent stay sent.
        if (moved != static_cast<int>(piece.size()))
            transfer_failed(index, "Write",
                            fmt::format("{} of {} bytes went out", moved, piece.size()));
    }
}

StatusBytes CH341LibusbDriver::CH341GetStatus(int index) {
    OpenChip& c = chip(index);
    std::uint8_t command = mCH341_PARA_CMD_STS;
    StatusBytes status{};
    int got = 0;
    try {
        // transfer_failed throws ConnectionError, which the UsbError handler below does not catch,
        // so a request that did not go out is reported as such and not as a status-read failure.
        if (backend_.bulk(c.handle, BULK_WRITE_ENDPOINT, std::span(&command, 1),
                          transfer_timeout_ms) != 1)
            transfer_failed(index, "Status request", "it did not go out");
        got = backend_.bulk(c.handle, BULK_READ_ENDPOINT, status, transfer_timeout_ms);
    } catch (const UsbError& e) {
        transfer_failed(index, "Status read", usb_status_text(e.status));
    }
    // At least two status bytes must come back, and any bytes beyond those that arrived stay zero.
    if (got < 2)
        transfer_failed(index, "Status read", fmt::format("{} bytes came back", got));
    return status;
}

int CH341LibusbDriver::CH341GetVerIC(int index) {
    OpenChip& c = chip(index);
    std::array<std::uint8_t, 2> reply{};
    int got = 0;
    try {
        got = backend_.control(c.handle, mCH341_VENDOR_READ, mCH341A_GET_VER, 0, 0, reply,
                               transfer_timeout_ms);
    } catch (const UsbError& e) {
        transfer_failed(index, "Version read", usb_status_text(e.status));
    }
    if (got < 2)
        transfer_failed(index, "Version read", fmt::format("{} bytes came back", got));
    // The two reply bytes form a little-endian number: {5, 1} gives 261.
    return reply[1] * 256 + reply[0];
}

// --- front-ends ---

CH341Driver::CH341Driver(StateListener listener)
    : listener_(listener ? std::move(listener) : [](const StateReport&) {}) {}

void CH341Driver::set_status(int code) {
    state = code;
    listener_(StateReport(code));
}

// Reports the rejection and closes the chip, so a chip the filters turned away is not left open.
void CH341Driver::reject() {
    set_status(STATE_DEVICE_REJECTED);
    close();
}

void CH341Driver::open() {
    if (driver_value)
        return;
    set_status(driver_code());
    set_status(STATE_CONNECTING);
    bool kept = false;
    // With no index set, indexes 0 to 15 are tried in turn until one passes the filters. A chip
    // that cannot be opened at all ends the scan with the ConnectionRefused that try_open throws.
    if (index == -1) {
        for (int i = 0; i < 16 && !kept; ++i)
            kept = try_open(i);
    } else {
        kept = try_open(index);
    }
    // A chip rejected by the filters is closed: initialising it anyway and reporting a
    // connection would claim a board that is not there.
    if (!kept) {
        set_status(STATE_CONNECTION_FAILED);
        throw ConnectionRefused("no CH341 chip matched the USB settings");
    }
    // Parallel mode is set only after a chip is kept, and if init_parallel throws, STATE_CONNECTED
    // is never reported.
    set_status(STATE_USB_CONNECTED);
    set_status(STATE_CH341_PARAMODE);
    init_parallel();
    set_status(STATE_CH341_PARAMODE_SUCCESS);
    set_status(STATE_CONNECTED);
}

LibusbCH341Driver::LibusbCH341Driver(UsbBackend& backend, StateListener listener)
    : CH341Driver(std::move(listener))
    , low_(backend, [this](const StateReport& r) {
        // Integer codes from the low-level driver are mirrored into this driver's state, and every
        // report, whether text or code, is passed on.
        if (const int* code = std::get_if<int>(&r))
            state = *code;
        listener_(r);
    }) {}

int LibusbCH341Driver::driver_code() const {
    return STATE_DRIVER_LIBUSB;
}

bool LibusbCH341Driver::try_open(int i) {
    driver_index = i;
    const int value = low_.CH341OpenDevice(i);
    if (value == -1) {
        driver_value.reset();
        set_status(STATE_CONNECTION_FAILED);
        throw ConnectionRefused(fmt::format("the CH341 chip {} could not be opened", i));
    }
    driver_value = value;
    if (chipv != -1) {
        std::optional<int> version;
        try {
            version = get_chip_version();
        } catch (const ConnectionError&) {
        }
        // A version read that fails leaves version empty, which never equals chipv, so the chip is
        // rejected.
        if (version != chipv) {
            reject();
            return false;
        }
    }
    const UsbDeviceInfo* info = low_.info(i);
    // A bus or address filter of -1 matches any chip, while a set filter rejects a chip whose USB
    // info is missing or differs.
    if ((bus != -1 && (!info || info->bus != bus)) ||
        (address != -1 && (!info || info->address != address))) {
        reject();
        return false;
    }
    return true;
}

void LibusbCH341Driver::init_parallel() {
    try {
        // A failure here closes the chip and becomes ConnectionRefused, which
        // detect_driver_and_open treats as a refusal before turning to the vendor library.
        low_.CH341InitParallel(driver_index, CH341_PARA_MODE_EPP19);
    } catch (const ConnectionError& e) {
        set_status(STATE_CH341_PARAMODE_FAIL);
        close();
        throw ConnectionRefused(e.what());
    }
}

void LibusbCH341Driver::close() {
    low_.CH341CloseDevice(driver_index);
    driver_value.reset();
}

void LibusbCH341Driver::write(std::span<const std::uint8_t> packet) {
    low_.CH341EppWriteData(driver_index, packet);
}

StatusBytes LibusbCH341Driver::get_status() {
    return low_.CH341GetStatus(driver_index);
}

int LibusbCH341Driver::get_chip_version() {
    return low_.CH341GetVerIC(driver_index);
}

std::optional<VendorCH341Api> load_vendor_ch341_api() {
    // The chip vendor's library is a Windows library; there is nothing to load here.
    return std::nullopt;
}

VendorCH341Driver::VendorCH341Driver(std::optional<VendorCH341Api> api, StateListener listener)
    : CH341Driver(std::move(listener)) {
    if (!api)
        throw ConnectionRefused("the CH341 vendor library is not available on this platform");
    api_ = std::move(*api);
}

int VendorCH341Driver::driver_code() const {
    return STATE_DRIVER_CH341;
}

bool VendorCH341Driver::try_open(int i) {
    driver_index = i;
    const long value = api_.open_device(static_cast<unsigned long>(i));
    if (value == -1) {
        driver_value.reset();
        set_status(STATE_CONNECTION_FAILED);
        throw ConnectionRefused(fmt::format("the CH341 chip {} could not be opened", i));
    }
    driver_value = static_cast<int>(value);
    // A chip whose version differs from chipv is rejected and closed.
    if (chipv != -1 && get_chip_version() != chipv) {
        reject();
        return false;
    }
    return true;
}

void VendorCH341Driver::init_parallel() {
    api_.init_parallel(static_cast<unsigned long>(driver_index), CH341_PARA_MODE_EPP19);
}

void VendorCH341Driver::close() {
    driver_value.reset();
    set_status(STATE_USB_SET_DISCONNECTING);
    api_.close_device(static_cast<unsigned long>(driver_index));
    set_status(STATE_USB_DISCONNECTED);
}

void VendorCH341Driver::write(std::span<const std::uint8_t> packet) {
    // The packet is copied into a zeroed 32-byte buffer and the length passed is always 32, so a
    // shorter packet is padded with zeros.
    std::array<std::uint8_t, 32> buffer{};
    std::copy_n(packet.begin(), std::min(packet.size(), buffer.size()), buffer.begin());
    std::uint32_t length = 32;
    api_.epp_write_data(static_cast<unsigned long>(driver_index), buffer.data(), &length);
}

StatusBytes VendorCH341Driver::get_status() {
    std::uint32_t raw = 0;
    api_.get_status(static_cast<unsigned long>(driver_index), &raw);
    return StatusBytes{static_cast<std::uint8_t>(raw & 0xff),
                       static_cast<std::uint8_t>((raw >> 8) & 0xff),
                       static_cast<std::uint8_t>((raw >> 16) & 0xff),
                       static_cast<std::uint8_t>((raw >> 24) & 0xff), 0, 0};
}

int VendorCH341Driver::get_chip_version() {
    return static_cast<int>(api_.get_ver_ic(static_cast<unsigned long>(driver_index)));
}

std::string VendorCH341Driver::describe() const {
    return fmt::format("the CH341 chip {}", driver_index);
}

void apply_filters(CH341Driver& driver, const UsbFilters& filters) {
    driver.index = filters.index;
    driver.bus = filters.bus;
    driver.address = filters.address;
    driver.serial = filters.serial;
    driver.chipv = filters.chipv;
}

std::unique_ptr<CH341Driver> detect_driver_and_open(
    UsbBackend& backend, const VendorLoader& vendor, const UsbFilters& filters,
    const StateListener& listener, const std::function<void(CH341Driver&)>& opened) {
    // The opened callback runs before the listener hears the driver flag and STATE_CONNECTED.
    auto connected = [&](std::unique_ptr<CH341Driver> driver, int code) {
        if (opened)
            opened(*driver);
        listener(StateReport(INFO_USB_DRIVER | code));
        listener(StateReport(STATE_CONNECTED));
        return driver;
    };
    // Only ConnectionRefused moves on to the vendor library; any other exception from the libusb
    // attempt reaches the caller.
    try {
        auto driver = std::make_unique<LibusbCH341Driver>(backend, listener);
        apply_filters(*driver, filters);
        driver->open();
        return connected(std::move(driver), STATE_DRIVER_LIBUSB);
    } catch (const ConnectionRefused&) {
    }
    // With no loader, or with a loader that finds no library, STATE_DRIVER_NO_WINDLL is reported
    // and nullptr is returned.
    std::optional<VendorCH341Api> api = vendor ? vendor() : std::nullopt;
    if (!api) {
        listener(StateReport(STATE_DRIVER_NO_WINDLL));
        return nullptr;
    }
    try {
        auto driver = std::make_unique<VendorCH341Driver>(std::move(api), listener);
        apply_filters(*driver, filters);
        driver->open();
        return connected(std::move(driver), STATE_DRIVER_CH341);
    } catch (const ConnectionRefused&) {
    }
    return nullptr;
}

} // namespace vantrel::laser
