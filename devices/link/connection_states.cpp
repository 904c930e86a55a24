/*
 * Holds the table of numbered connection states and resolves codes to text. get_name_for_status
 * tries the table first, then the chip-version flag, then the two exact driver-detected codes, and
 * falls back to "Unknown". Every English text passes through the optional translation on the way
 * out. convert_to_list_bytes turns raw bytes or UTF-8 text into lists of integers for display. The
 * table is a constexpr array of string literals, so the views it hands out stay valid for the
 * whole run.
 */
#include "devices/link/connection_states.h"

#include "devices/link/serial_line_text.h"

#include <array>
#include <fmt/format.h>

namespace vantrel::link {
namespace {

// Messages are byte-exact: 2, 600 and 1500 end in a newline and 120 holds one.
constexpr std::array<ConnectionState, 45> kStates{{
    {STATE_UNINITIALIZED, "STATE_UNINITIALIZED", "Uninitialized."},
    {STATE_CONNECTING, "STATE_CONNECTING", "Attempting connection to USB."},
    {STATE_CONNECTION_FAILED, "STATE_CONNECTION_FAILED", "Connection to USB failed.\n"},
    {STATE_DRIVER_LIBUSB, "STATE_DRIVER_LIBUSB", "Using LibUSB to connect."},
    {STATE_DRIVER_CH341, "STATE_DRIVER_CH341", "Using CH341 Driver to connect."},
    {STATE_DRIVER_MOCK, "STATE_DRIVER_MOCK", "Using Mock Driver."},
    {STATE_DRIVER_FINDING_DEVICES, "STATE_DRIVER_FINDING_DEVICES", "Finding devices."},
    {STATE_DRIVER_NO_BACKEND, "STATE_DRIVER_NO_BACKEND",
     "The USB access layer found no libusb back end."},
    {STATE_DRIVER_NO_LIBUSB, "STATE_DRIVER_NO_LIBUSB",
     "The USB access layer is not installed. Skipping."},
    {STATE_DRIVER_NO_WINDLL, "STATE_DRIVER_NO_WINDLL", "No Windll interfacing. Skipping."},
    {STATE_DEVICE_FOUND, "STATE_DEVICE_FOUND", "Laser device detected:"},
    {STATE_DEVICE_NOT_FOUND, "STATE_DEVICE_NOT_FOUND", "Devices Not Found."},
    {STATE_DEVICE_REJECTED, "STATE_DEVICE_REJECTED",
     "Laser devices were found but they were rejected."},
    {STATE_USB_SET_CONFIG, "STATE_USB_SET_CONFIG", "Config Set"},
    {STATE_USB_SET_CONFIG_SUCCESS, "STATE_USB_SET_CONFIG_SUCCESS", "Config Set: Success"},
    {STATE_USB_SET_CONFIG_FAIL, "STATE_USB_SET_CONFIG_FAIL",
     "Config Set: Fail\n(Hint: may recover if you change where the USB is plugged in.)"},
    {STATE_CH341_PARAMODE, "STATE_CH341_PARAMODE", "Sending CH341 mode change to EPP1.9."},
    {STATE_CH341_PARAMODE_FAIL, "STATE_CH341_PARAMODE_FAIL", "CH341 mode change to EPP1.9: Fail."},
    {STATE_CH341_PARAMODE_SUCCESS, "STATE_CH341_PARAMODE_SUCCESS",
     "CH341 mode change to EPP1.9: Success."},
    {STATE_USB_DETACH_KERNEL, "STATE_USB_DETACH_KERNEL", "Attempting to detach kernel."},
    {STATE_USB_DETACH_KERNEL_SUCCESS, "STATE_USB_DETACH_KERNEL_SUCCESS", "Kernel detach: Success."},
    {STATE_USB_DETACH_KERNEL_FAIL, "STATE_USB_DETACH_KERNEL_FAIL", "Kernel detach: Failed."},
    {STATE_USB_DETACH_KERNEL_NOT_IMPLEMENTED, "STATE_USB_DETACH_KERNEL_NOT_IMPLEMENTED",
     "Kernel detach: Not Implemented."},
    {STATE_USB_SET_ACTIVE_CONFIG, "STATE_USB_SET_ACTIVE_CONFIG", "Setting Active Config"},
    {STATE_USB_SET_ACTIVE_CONFIG_SUCCESS, "STATE_USB_SET_ACTIVE_CONFIG_SUCCESS",
     "Active Config: Success."},
    {STATE_USB_SET_ACTIVE_CONFIG_FAIL, "STATE_USB_SET_ACTIVE_CONFIG_FAIL",
     "Active Config: Failed."},
    {STATE_USB_CLAIM_INTERFACE, "STATE_USB_CLAIM_INTERFACE", "Attempting to claim interface."},
    {STATE_USB_CLAIM_INTERFACE_SUCCESS, "STATE_USB_CLAIM_INTERFACE_SUCCESS",
     "Interface claim: Success"},
    {STATE_USB_CLAIM_INTERFACE_FAIL, "STATE_USB_CLAIM_INTERFACE_FAIL",
     "Interface claim: Failed. (Interface is in use.)"},
    {STATE_USB_CONNECTED, "STATE_USB_CONNECTED", "USB Connected."},
    {STATE_CONNECTED, "STATE_CONNECTED", "Device Connected.\n"},
    {STATE_USB_SET_DISCONNECTING, "STATE_USB_SET_DISCONNECTING",
     "Attempting disconnection from USB."},
    {STATE_USB_ATTACH_KERNEL, "STATE_USB_ATTACH_KERNEL", "Attempting kernel attach"},
    {STATE_USB_ATTACH_KERNEL_SUCCESS, "STATE_USB_ATTACH_KERNEL_SUCCESS", "Kernel attach: Success."},
    {STATE_USB_ATTACH_KERNEL_FAIL, "STATE_USB_ATTACH_KERNEL_FAIL", "Kernel attach: Fail."},
    {STATE_USB_RELEASE_INTERFACE, "STATE_USB_RELEASE_INTERFACE",
     "Attempting to release interface."},
    {STATE_USB_RELEASE_INTERFACE_SUCCESS, "STATE_USB_RELEASE_INTERFACE_SUCCESS",
     "Interface released."},
    {STATE_USB_RELEASE_INTERFACE_FAIL, "STATE_USB_RELEASE_INTERFACE_FAIL",
     "Interface did not exist."},
    {STATE_USB_DISPOSING_RESOURCES, "STATE_USB_DISPOSING_RESOURCES",
     "Attempting to dispose resources."},
    {STATE_USB_DISPOSING_RESOURCES_SUCCESS, "STATE_USB_DISPOSING_RESOURCES_SUCCESS",
     "Dispose Resources: Success"},
    {STATE_USB_DISPOSING_RESOURCES_FAIL, "STATE_USB_DISPOSING_RESOURCES_FAIL",
     "Dispose Resources: Fail"},
    {STATE_USB_RESET, "STATE_USB_RESET", "Attempting USB reset."},
    {STATE_USB_RESET_SUCCESS, "STATE_USB_RESET_SUCCESS", "USB connection reset."},
    {STATE_USB_RESET_FAIL, "STATE_USB_RESET_FAIL", "USB connection did not exist."},
    {STATE_USB_DISCONNECTED, "STATE_USB_DISCONNECTED", "USB Disconnection Successful.\n"},
}};

// An empty std::function means no translation, so the English text is copied as it is.
std::string translated(const Translation& translate, std::string_view text) {
    return translate ? translate(text) : std::string(text);
}

} // namespace

// Nothing sorts the table, so it is in ascending code order only because the entries are written
// that way. A new entry must go in its place, and the array size must grow with it. An array given
// fewer initializers than its size fills the rest with code 0 and empty texts.
std::span<const ConnectionState> connection_state_table() {
    return kStates;
}

// A linear search over the 45 entries that returns the first entry with the code.
std::optional<ConnectionState> find_connection_state(int code) {
    for (const auto& state : kStates)
        if (state.code == code)
            return state;
    return std::nullopt;
}

// The order of checks decides the result: a table code wins even when a flag bit is also set. For
// example, 0x100143 is not in the table and has the chip flag set, so it gives "CH341 Chip
// Version: 323".
std::string get_name_for_status(int code, const Translation& translate) {
    if (auto state = find_connection_state(code))
        return translated(translate, state->message);
    // Any code with this bit set is read as a chip version, even with INFO_USB_DRIVER also set. So
    // 0x300003 gives version 3, not the LibUsb text.
    if (code & INFO_USB_CHIP_VERSION) {
        // The placeholder is filled by replacement: a translated text is never a format string.
        std::string text = translated(translate, "CH341 Chip Version: %d");
        // Only the first "%d" is replaced. A translation without "%d" comes back with no number in
        // it.
        if (auto at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, fmt::format("{}", code & 0xFFFF));
        return text;
    }
    // These are exact matches: the driver flag with any other low value, such as
    // STATE_DRIVER_MOCK, falls through to "Unknown".
    if (code == (INFO_USB_DRIVER | STATE_DRIVER_LIBUSB))
        return translated(translate, "Driver Detected: LibUsb");
    if (code == (INFO_USB_DRIVER | STATE_DRIVER_CH341))
        return translated(translate, "Driver Detected: CH341");
    return translated(translate, "Unknown");
}

// Each byte becomes an int from 0 to 255.
std::vector<int> convert_to_list_bytes(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<int> convert_to_list_bytes(std::string_view text) {
    std::vector<int> codes;
    codes.reserve(text.size());
    // Each pass advances by at least one byte, so the loop always ends.
    for (std::size_t i = 0; i < text.size();) {
        int code_point = 0;
        // A zero length from decode_utf8 is treated as meaning that no valid character starts at
        // i.
        if (std::size_t length = decode_utf8(text, i, code_point)) {
            codes.push_back(code_point);
            i += length;
        } else {
            // Going through unsigned char makes bytes above 0x7F give 128 to 255 rather than
            // negative values.
            codes.push_back(static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return codes;
}

} // namespace vantrel::link
