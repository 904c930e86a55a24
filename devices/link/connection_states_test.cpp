/*
 * Checks the status-name functions byte for byte, using a parameterised table of codes and the
 * exact text each one must give. The table covers unknown codes and the two flag bits whose low
 * bits carry a number. Further tests check that the state table has unique codes and STATE_ names,
 * and that a translation hook runs once for every kind of message. They also check that byte lists
 * come out as raw byte values or as decoded code points.
 */
#include "devices/link/connection_states.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace vantrel::link {
namespace {

// One row of the parameterised suite. `name` becomes the generated test name, so it must be a
// valid gtest name and unique among the rows.
struct StatusCase {
    const char* name;
    int code;
    std::string_view message;

    // Test listings show the row name rather than its bytes.
    friend void PrintTo(const StatusCase& row, std::ostream* out) { *out << row.name; }
};

class StatusName : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusName, GivesTheMessageByteExact) {
    EXPECT_EQ(get_name_for_status(GetParam().code), GetParam().message);
}

// The flag rows pin the decoding. 0x30000 | 0x1234 prints 4660 because only the low 16 bits are
// shown. With both flags set, the chip version is the one reported. The driver flag with a value
// other than 3 or 4 falls back to "Unknown", the same text as an untabled code.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusName,
    testing::Values(
        StatusCase{"Uninitialized", STATE_UNINITIALIZED, "Uninitialized."},
        StatusCase{"ConnectedEndsInNewline", 600, "Device Connected.\n"},
        StatusCase{"FailedEndsInNewline", 2, "Connection to USB failed.\n"},
        StatusCase{"DisconnectedEndsInNewline", 1500, "USB Disconnection Successful.\n"},
        StatusCase{"ConfigFailHoldsNewline", 120,
                   "Config Set: Fail\n(Hint: may recover if you change where the USB is "
                   "plugged in.)"},
        StatusCase{"SerialModeChangeFail", STATE_CH340_PARAMODE_FAIL,
                   "CH341 mode change to EPP1.9: Fail."},
        StatusCase{"NotInTable", 7, "Unknown"},
        StatusCase{"ChipVersion", INFO_USB_CHIP_VERSION | 3, "CH341 Chip Version: 3"},
        StatusCase{"ChipVersionUsesLow16Bits", INFO_USB_CHIP_VERSION | 0x30000 | 0x1234,
                   "CH341 Chip Version: 4660"},
        StatusCase{"ChipVersionWinsOverDriver", INFO_USB_CHIP_VERSION | INFO_USB_DRIVER | 4,
                   "CH341 Chip Version: 4"},
        StatusCase{"DriverLibUsb", INFO_USB_DRIVER | 3, "Driver Detected: LibUsb"},
        StatusCase{"DriverCh341", INFO_USB_DRIVER | 4, "Driver Detected: CH341"},
        StatusCase{"DriverFlagWithOtherValue", INFO_USB_DRIVER | 5, "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

// The count of 45 is pinned, so adding a state means changing it here. A code outside the table
// gives an empty optional, matching the "NotInTable" row.
TEST(ConnectionStateTable, CodesAreUniqueAndNamesMatchTheirConstants) {
    const auto table = connection_state_table();
    EXPECT_EQ(table.size(), 45u);
    std::set<int> codes;
    for (const auto& state : table) {
        EXPECT_TRUE(codes.insert(state.code).second) << state.code;
        EXPECT_TRUE(state.name.starts_with("STATE_")) << state.name;
        EXPECT_FALSE(state.message.empty()) << state.name;
    }
    EXPECT_EQ(find_connection_state(STATE_USB_CLAIM_INTERFACE_FAIL)->name,
              "STATE_USB_CLAIM_INTERFACE_FAIL");
    EXPECT_FALSE(find_connection_state(7).has_value());
}

// Three messages and three calls: a table message, a driver message and the "Unknown" fallback
// each go through the translation exactly once.
TEST(StatusNameTranslation, IsAppliedToEveryKindOfMessage) {
    int calls = 0;
    const Translation upper = [&](std::string_view text) {
        ++calls;
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return out;
    };
    EXPECT_EQ(get_name_for_status(600, upper), "DEVICE CONNECTED.\n");
    EXPECT_EQ(get_name_for_status(INFO_USB_DRIVER | 3, upper), "DRIVER DETECTED: LIBUSB");
    EXPECT_EQ(get_name_for_status(7, upper), "UNKNOWN");
    EXPECT_EQ(calls, 3);

    // The number goes into the translated text by replacement; other '%' signs in a
    // translation are kept as they are, never read as a format.
    const Translation german = [](std::string_view) {
        return std::string("CH341-Chipversion %s 100%: %d");
    };
    EXPECT_EQ(get_name_for_status(INFO_USB_CHIP_VERSION | 7, german),
              "CH341-Chipversion %s 100%: 7");
}

// The span overload returns every byte as it is. The string_view overload decodes UTF-8, so each
// multi-byte sequence becomes one code point (0xE9, 0x20AC).
TEST(ConvertToListBytes, GivesByteValuesOrCodePoints) {
    const std::uint8_t bytes[] = {0x00, 0x41, 0xFF};
    EXPECT_EQ(convert_to_list_bytes(std::span<const std::uint8_t>(bytes)),
              (std::vector<int>{0, 65, 255}));
    EXPECT_EQ(convert_to_list_bytes(std::string_view("A\xC3\xA9\xE2\x82\xAC")),
              (std::vector<int>{65, 0xE9, 0x20AC}));
    // A stray byte is kept as its value rather than dropped.
    EXPECT_EQ(convert_to_list_bytes(std::string_view("a\xFF"
                                                     "b")),
              (std::vector<int>{97, 255, 98}));
}

} // namespace
} // namespace vantrel::link
