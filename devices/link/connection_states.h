#pragma once
// Numbered connection states shared by every device connection (serial adapter, USB drivers,
// laser controllers). Drivers report a code to a state listener; windows turn it into text
// with get_name_for_status. Plain constants and functions, no state.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::link {

inline constexpr int STATE_UNINITIALIZED = -1;
inline constexpr int STATE_CONNECTING = 0;
inline constexpr int STATE_CONNECTION_FAILED = 2;
inline constexpr int STATE_DRIVER_LIBUSB = 3;
inline constexpr int STATE_DRIVER_CH341 = 4;
inline constexpr int STATE_DRIVER_MOCK = 5;
inline constexpr int STATE_DRIVER_FINDING_DEVICES = 10;
inline constexpr int STATE_DRIVER_NO_BACKEND = 20;
inline constexpr int STATE_DRIVER_NO_LIBUSB = 21;
inline constexpr int STATE_DRIVER_NO_WINDLL = 22;
inline constexpr int STATE_DEVICE_FOUND = 30;
inline constexpr int STATE_DEVICE_NOT_FOUND = 50;
inline constexpr int STATE_DEVICE_REJECTED = 60;
inline constexpr int STATE_USB_SET_CONFIG = 100;
inline constexpr int STATE_USB_SET_CONFIG_SUCCESS = 110;
inline constexpr int STATE_USB_SET_CONFIG_FAIL = 120;
inline constexpr int STATE_CH341_PARAMODE = 160;
inline constexpr int STATE_CH341_PARAMODE_FAIL = 170;
inline constexpr int STATE_CH341_PARAMODE_SUCCESS = 180;
inline constexpr int STATE_USB_DETACH_KERNEL = 200;
inline constexpr int STATE_USB_DETACH_KERNEL_SUCCESS = 210;
inline constexpr int STATE_USB_DETACH_KERNEL_FAIL = 220;
inline constexpr int STATE_USB_DETACH_KERNEL_NOT_IMPLEMENTED = 230;
inline constexpr int STATE_USB_SET_ACTIVE_CONFIG = 250;
inline constexpr int STATE_USB_SET_ACTIVE_CONFIG_SUCCESS = 260;
inline constexpr int STATE_USB_SET_ACTIVE_CONFIG_FAIL = 270;
inline constexpr int STATE_USB_CLAIM_INTERFACE = 300;
inline constexpr int STATE_USB_CLAIM_INTERFACE_SUCCESS = 310;
inline constexpr int STATE_USB_CLAIM_INTERFACE_FAIL = 320;
inline constexpr int STATE_USB_CONNECTED = 400;
inline constexpr int STATE_CONNECTED = 600;
inline constexpr int STATE_USB_SET_DISCONNECTING = 1000;
inline constexpr int STATE_USB_ATTACH_KERNEL = 1100;
inline constexpr int STATE_USB_ATTACH_KERNEL_SUCCESS = 1110;
inline constexpr int STATE_USB_ATTACH_KERNEL_FAIL = 1120;
inline constexpr int STATE_USB_RELEASE_INTERFACE = 1200;
inline constexpr int STATE_USB_RELEASE_INTERFACE_SUCCESS = 1210;
inline constexpr int STATE_USB_RELEASE_INTERFACE_FAIL = 1220;
inline constexpr int STATE_USB_DISPOSING_RESOURCES = 1300;
inline constexpr int STATE_USB_DISPOSING_RESOURCES_SUCCESS = 1310;
inline constexpr int STATE_USB_DISPOSING_RESOURCES_FAIL = 1320;
inline constexpr int STATE_USB_RESET = 1400;
inline constexpr int STATE_USB_RESET_SUCCESS = 1410;
inline constexpr int STATE_USB_RESET_FAIL = 1420;
inline constexpr int STATE_USB_DISCONNECTED = 1500;

// The serial adapter's names for the mode-change codes; same numbers and messages.
inline constexpr int STATE_CH340_PARAMODE = STATE_CH341_PARAMODE;
inline constexpr int STATE_CH340_PARAMODE_FAIL = STATE_CH341_PARAMODE_FAIL;
inline constexpr int STATE_CH340_PARAMODE_SUCCESS = STATE_CH341_PARAMODE_SUCCESS;

// Information flags combined with a value in the low bits.
inline constexpr int INFO_USB_CHIP_VERSION = 0x100000; // low 16 bits: CH341 chip version
inline constexpr int INFO_USB_DRIVER = 0x200000;       // | STATE_DRIVER_LIBUSB or _CH341

struct ConnectionState {
    int code;
    std::string_view name;
    std::string_view message; // English; also the key of the translation catalogue
};

// Every coded state in ascending code order.
std::span<const ConnectionState> connection_state_table();
std::optional<ConnectionState> find_connection_state(int code);

// Maps an English message to the user's language; an empty function leaves it unchanged.
using Translation = std::function<std::string(std::string_view)>;

// The translated message of a code: a table code, else the chip version when that flag is set,
// else the detected driver, else "Unknown".
std::string get_name_for_status(int code, const Translation& translate = {});

// Values for showing a packet as numbers: each byte's value ...
std::vector<int> convert_to_list_bytes(std::span<const std::uint8_t> bytes);
// ... or each character's code point of UTF-8 text (a byte that is not valid UTF-8 gives its
// own value, so nothing is dropped).
std::vector<int> convert_to_list_bytes(std::string_view text);

} // namespace vantrel::link
