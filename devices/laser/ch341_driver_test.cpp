/*
 * Checks the CH341 front-ends against a fake USB backend by comparing the exact sequence of state
 * codes their listener receives. A parameterised table drives LibusbCH341Driver::open through
 * scanning, filtering and failing USB steps. The expected sequences are assembled from the helpers
 * that follow, with each found device's text standing as -1. Transfer tests check the byte shapes
 * of frame writes, status reads and version reads, and that failures become ConnectionError
 * messages naming the chip's bus and address. The vendor front-end is exercised over a table of
 * lambdas, and one test opens the real system backend.
 */
#include "devices/laser/ch341_driver.h"

#include "devices/laser/ch341_packet.h"
#include "devices/laser/testing/fake_usb_backend.h"
#include "devices/link/connection_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vantrel::laser {
namespace {

using namespace vantrel::link;
using testing::FakeChip;
using testing::FakeUsbBackend;

// The codes reported, with each text report as -1.
struct Recorder {
    std::vector<int> codes;
    std::vector<std::string> texts;
    StateListener listener() {
        return [this](const StateReport& r) {
            // A found-device text is also kept in `texts`, while its -1 in `codes` keeps positions
            // lined up with the expected sequences, whose text slots are -1 as well.
            if (const int* c = std::get_if<int>(&r)) {
                codes.push_back(*c);
            } else {
                codes.push_back(-1);
                texts.push_back(std::get<std::string>(r));
            }
        };
    }
};

// The expectations read the fields as version, bus, address and description, so chip i has version
// 48 + i, bus 1 + i and address 10 + i: chip 1 is version 49 on bus 2, address 11.
std::vector<FakeChip> chips(int n) {
    std::vector<FakeChip> out;
    for (int i = 0; i < n; ++i)
        out.push_back({48 + i, 1 + i, 10 + i, "Chip " + std::to_string(i) + "\nline two"});
    return out;
}

// What a successful low-level open of a chip reports, from the first found-device report on.
std::vector<int> opened(int found) {
    // Every chip on the bus is reported as found, each with its text, before any configuration
    // step, so a scan that ends on chip 1 of 3 still lists all three.
    std::vector<int> out{STATE_CONNECTING, STATE_DRIVER_LIBUSB, STATE_DRIVER_FINDING_DEVICES};
    for (int i = 0; i < found; ++i)
        out.insert(out.end(), {STATE_DEVICE_FOUND, -1});
    out.insert(out.end(), {STATE_USB_SET_CONFIG, STATE_USB_SET_CONFIG_SUCCESS,
                           STATE_USB_SET_ACTIVE_CONFIG, STATE_USB_SET_ACTIVE_CONFIG_SUCCESS,
                           STATE_USB_CLAIM_INTERFACE, STATE_USB_CLAIM_INTERFACE_SUCCESS,
                           STATE_USB_CONNECTED});
    return out;
}

// The teardown a chip goes through after a filter rejects it or its parallel init fails, ending in
// STATE_USB_DISCONNECTED.
std::vector<int> closed() {
    return {STATE_USB_SET_DISCONNECTING,   STATE_USB_ATTACH_KERNEL,
            STATE_USB_ATTACH_KERNEL_SUCCESS, STATE_USB_RELEASE_INTERFACE,
            STATE_USB_RELEASE_INTERFACE_SUCCESS, STATE_USB_DISPOSING_RESOURCES,
            STATE_USB_DISPOSING_RESOURCES_SUCCESS, STATE_USB_RESET,
            STATE_USB_RESET_SUCCESS,       STATE_USB_DISCONNECTED};
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Appended after opened(), so STATE_USB_CONNECTED appears twice in a row, then the parallel-mode
// step and the front-end's STATE_CONNECTED.
const std::vector<int> connected_tail{STATE_USB_CONNECTED, STATE_CH341_PARAMODE,
                                      STATE_CH341_PARAMODE_SUCCESS, STATE_CONNECTED};

// One scenario: how many fake chips exist, what to change on the backend or driver before open,
// whether open must succeed, and the complete expected code sequence.
struct OpenCase {
    const char* name;
    int chips;
    std::function<void(FakeUsbBackend&, CH341Driver&)> setup;
    bool connects;
    std::vector<int> codes;
};

class FrontEndOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FrontEndOpen, ReportsTheSequence) {
    const OpenCase& c = GetParam();
    FakeUsbBackend usb(chips(c.chips));
    Recorder rec;
    LibusbCH341Driver driver(usb, rec.listener());
    if (c.setup)
        c.setup(usb, driver);
    if (c.connects) {
        EXPECT_NO_THROW(driver.open());
        EXPECT_TRUE(driver.is_open());
    } else {
        // A refusal must leave nothing behind: no open handle in the fake, and no init step
        // recorded by it.
        EXPECT_THROW(driver.open(), ConnectionRefused);
        EXPECT_FALSE(driver.is_open());
        EXPECT_EQ(usb.open_handles(), 0);
        EXPECT_TRUE(usb.init_positions().empty()) << "a refused chip is never initialised";
    }
    EXPECT_EQ(rec.codes, c.codes);
}

// The front-end reports its driver and STATE_CONNECTING first; the low-level open then reports the
// same two codes in the opposite order.
const std::vector<int> head{STATE_DRIVER_LIBUSB, STATE_CONNECTING};

// Failures end in different ways. When the low-level open itself fails (no chip, index past the
// chips, a failed claim), STATE_CONNECTION_FAILED comes twice. After a filter rejects an opened
// chip it comes once, after the teardown. Without a backend it comes once, with no device search.
// A failed parallel init ends with the teardown and no failure code at all.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FrontEndOpen,
    ::testing::Values(
        OpenCase{"FirstChip", 1, {}, true, join({head, opened(1), connected_tail})},
        // The scan opens chip 0, rejects it by version and closes it, then keeps chip 1.
        OpenCase{"ScanByVersion", 3, [](auto&, auto& d) { d.chipv = 49; }, true,
                 join({head, opened(3), {STATE_DEVICE_REJECTED}, closed(), opened(3),
                       connected_tail})},
        OpenCase{"IndexPastTheChips", 2, [](auto&, auto& d) { d.index = 5; }, false,
                 join({head,
                       {STATE_CONNECTING, STATE_DRIVER_LIBUSB, STATE_DRIVER_FINDING_DEVICES,
                        STATE_DEVICE_FOUND, -1, STATE_DEVICE_FOUND, -1, STATE_DEVICE_REJECTED,
                        STATE_CONNECTION_FAILED, STATE_CONNECTION_FAILED}})},
        OpenCase{"NoChip", 0, {}, false,
                 join({head,
                       {STATE_CONNECTING, STATE_DRIVER_LIBUSB, STATE_DRIVER_FINDING_DEVICES,
                        STATE_DEVICE_NOT_FOUND, STATE_CONNECTION_FAILED,
                        STATE_CONNECTION_FAILED}})},
        OpenCase{"NoBackend", 1, [](auto& u, auto&) { u.set_available(false); }, false,
                 join({head,
                       {STATE_CONNECTING, STATE_DRIVER_NO_BACKEND, STATE_CONNECTION_FAILED}})},
        // The address filter looks at the address, not the bus: chip 1 has bus 2, address 11.
        OpenCase{"AddressNotBus", 2,
                 [](auto&, auto& d) {
                     // Index 0 tries only chip 0, at address 10. The filter value 2 matches no
                     // chip's address, even though chip 1 sits on bus 2.
                     d.index = 0;
                     d.address = 2;
                 },
                 false,
                 join({head, opened(2), {STATE_DEVICE_REJECTED}, closed(),
                       {STATE_CONNECTION_FAILED}})},
        OpenCase{"AddressMatches", 2,
                 [](auto&, auto& d) {
                     // Chip 1 is at address 11, so index 1 with address 11 is kept.
                     d.index = 1;
                     d.address = 11;
                 },
                 true, join({head, opened(2), connected_tail})},
        // A version reply of one byte cannot match: the chip is rejected, not taken.
        OpenCase{"ShortVersionReply", 1,
                 [](auto& u, auto& d) {
                     // Chip 0 has version 48 and would pass this filter, but the fake answers the
                     // version request with a single byte.
                     d.index = 0;
                     d.chipv = 48;
                     u.set_version_reply_size(1);
                 },
                 false,
                 join({head, opened(1), {STATE_DEVICE_REJECTED}, closed(),
                       {STATE_CONNECTION_FAILED}})},
        OpenCase{"SetConfigFailCarriesOn", 1,
                 [](auto& u, auto&) { u.fail("set_configuration", UsbStatus::Busy); }, true,
                 [] {
                     // Index 8 is STATE_USB_SET_CONFIG_SUCCESS (two head codes, then connecting,
                     // driver, finding, found, text, set-config), so a failed set-configuration is
                     // reported while the open still succeeds.
                     auto v = join({head, opened(1), connected_tail});
                     v[8] = STATE_USB_SET_CONFIG_FAIL;
                     return v;
                 }()},
        OpenCase{"ClaimFails", 1, [](auto& u, auto&) { u.fail("claim", UsbStatus::Busy); }, false,
                 join({head,
                       {STATE_CONNECTING, STATE_DRIVER_LIBUSB, STATE_DRIVER_FINDING_DEVICES,
                        STATE_DEVICE_FOUND, -1, STATE_USB_SET_CONFIG, STATE_USB_SET_CONFIG_SUCCESS,
                        STATE_USB_SET_ACTIVE_CONFIG, STATE_USB_SET_ACTIVE_CONFIG_SUCCESS,
                        STATE_USB_CLAIM_INTERFACE, STATE_USB_CLAIM_INTERFACE_FAIL,
                        STATE_CONNECTION_FAILED, STATE_CONNECTION_FAILED}})},
        OpenCase{"DetachNotSupported", 1,
                 [](auto& u, auto&) { u.fail("kernel_active", UsbStatus::NotSupported); }, true,
                 [] {
                     // Index 11 is STATE_USB_CLAIM_INTERFACE, so the not-implemented report lands
                     // after the active configuration is set and just before the claim, and the
                     // connection still succeeds.
                     auto v = join({head, opened(1), connected_tail});
                     v.insert(v.begin() + 11, STATE_USB_DETACH_KERNEL_NOT_IMPLEMENTED);
                     return v;
                 }()},
        OpenCase{"InitFails", 1, [](auto& u, auto&) { u.fail("init", UsbStatus::Pipe); }, false,
                 join({head, opened(1), {STATE_USB_CONNECTED, STATE_CH341_PARAMODE,
                                         STATE_CH341_PARAMODE_FAIL},
                       closed()})}),
    [](const auto& info) { return std::string(info.param.name); });

// Drives one open chip through a frame write, a status read and a version read, then inspects what
// the fake recorded.
TEST(CH341Transfers, FrameStatusAndVersionHaveTheirShapes) {
    FakeUsbBackend usb(chips(1));
    LibusbCH341Driver driver(usb);
    driver.open();
    const auto frame = frame_packet("IB100L|eS1PFFFFFFFFFFFFFFFFFFF");
    ASSERT_TRUE(frame);
    driver.write(*frame);
    const auto writes = usb.writes();
    // The 32-byte frame goes out as two bulk writes, each led by the W0 command. The first carries
    // 31 frame bytes, and the second only the frame's last byte.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].size(), 32u);
    EXPECT_EQ(writes[1].size(), 2u);
    EXPECT_EQ(writes[0][0], mCH341_PARA_CMD_W0);
    EXPECT_EQ(writes[1][0], mCH341_PARA_CMD_W0);
    EXPECT_EQ(writes[1][1], (*frame)[31]);

    // The scripted 238 is expected at position 1 of the six status bytes.
    usb.script_status({238});
    EXPECT_EQ(driver.get_status()[1], 238);
    const auto log = usb.transfers();
    ASSERT_GE(log.size(), 2u);
    // A status read is one out transfer holding only the STS command, followed by a 6-byte in
    // transfer.
    EXPECT_EQ(log[log.size() - 2].kind, "out");
    EXPECT_EQ(log[log.size() - 2].data, std::vector<std::uint8_t>{mCH341_PARA_CMD_STS});
    EXPECT_EQ(log.back().kind, "in");
    EXPECT_EQ(log.back().data.size(), 6u);
    // 48 is chip 0's fake version.
    EXPECT_EQ(driver.get_chip_version(), 48);
    // EPP 1.9 is mode 1: the value 0x0102.
    EXPECT_EQ(log[0].kind, "control");
    EXPECT_EQ(log[0].data, (std::vector<std::uint8_t>{0x01, 0x02}));
}

// Each case breaks the next write in a different way. The error text must name the chip where
// FakeChip{48, 3, 7} places it, bus 3, address 7, and must contain the words for that failure.
TEST(CH341Transfers, FailuresAreConnectionErrorsNamingTheChip) {
    struct Case {
        const char* name;
        std::function<void(FakeUsbBackend&)> setup;
        const char* words;
    };
    const Case cases[] = {
        {"unplugged", [](auto& u) { u.unplug_after_writes(0); }, "unplugged"},
        {"stall", [](auto& u) { u.fail("write", UsbStatus::Pipe); }, "stalled"},
        {"short", [](auto& u) { u.set_short_write(20); }, "20 of 32 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbBackend usb({FakeChip{48, 3, 7}});
        LibusbCH341Driver driver(usb);
        driver.open();
        c.setup(usb);
        // Thirty bytes make a whole packet, so frame_packet yields a frame here.
        const auto frame = frame_packet(std::string(30, 'F'));
        try {
            driver.write(*frame);
            // Reached only when write returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ConnectionError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("bus 3, address 7"), std::string::npos) << what;
            EXPECT_NE(what.find(c.words), std::string::npos) << what;
        }
    }
}

TEST(CH341Vendor, NoLibraryOnThisPlatformRefuses) {
    EXPECT_FALSE(load_vendor_ch341_api());
    // Without a library the vendor front-end refuses in its constructor, before any open is tried.
    EXPECT_THROW(VendorCH341Driver(std::nullopt), ConnectionRefused);
}

TEST(CH341Vendor, FrontEndOverATable) {
    std::vector<std::string> calls;
    std::uint32_t written_length = 0;
    VendorCH341Api api;
    // open_device succeeds for indexes 0 and 1 only, and get_ver_ic answers 48 + index. With chipv
    // 49, chip 0 is opened and closed, and chip 1 is kept and initialised in mode 1.
    api.open_device = [&](unsigned long i) -> long {
        calls.push_back("open " + std::to_string(i));
        return i < 2 ? static_cast<long>(i) : -1;
    };
    api.close_device = [&](unsigned long i) { calls.push_back("close " + std::to_string(i)); };
    api.init_parallel = [&](unsigned long, unsigned long mode) {
        calls.push_back("init " + std::to_string(mode));
        return true;
    };
    api.epp_write_data = [&](unsigned long, const std::uint8_t*, std::uint32_t* length) {
        written_length = *length;
        return true;
    };
    api.get_status = [](unsigned long, std::uint32_t* status) {
        *status = 0x0001CEFF;
        return true;
    };
    api.get_ver_ic = [](unsigned long i) { return 48ul + i; };
    Recorder rec;
    VendorCH341Driver driver(api, rec.listener());
    driver.chipv = 49;
    driver.open();
    EXPECT_EQ(calls, (std::vector<std::string>{"open 0", "close 0", "open 1", "init 1"}));
    EXPECT_EQ(rec.codes.front(), STATE_DRIVER_CH341);
    EXPECT_EQ(rec.codes.back(), STATE_CONNECTED);
    driver.write(*frame_packet(std::string(30, 'F')));
    // The vendor call receives the whole 32-byte frame as one length, unlike the split libusb
    // writes.
    EXPECT_EQ(written_length, 32u);
    // The 32-bit status 0x0001CEFF is expected least significant byte first in the first four
    // status bytes, with the last two zero.
    EXPECT_EQ(driver.get_status(), (StatusBytes{0xFF, 0xCE, 0x01, 0x00, 0, 0}));
}

// Passes whether or not a chip is attached. Only a refusal is checked, and it must have reported
// either no device or no USB backend.
TEST(CH341Libusb, RealSystemWithoutAChipRefuses) {
    Recorder rec;
    LibusbCH341Driver driver(system_usb_backend(), rec.listener());
    // A chip might be plugged into the machine running the tests; only its absence is checked.
    try {
        driver.open();
        driver.close();
    } catch (const ConnectionRefused&) {
        const bool told = std::find(rec.codes.begin(), rec.codes.end(), STATE_DEVICE_NOT_FOUND) !=
                              rec.codes.end() ||
                          std::find(rec.codes.begin(), rec.codes.end(),
                                    STATE_DRIVER_NO_BACKEND) != rec.codes.end();
        EXPECT_TRUE(told);
    }
}

} // namespace
} // namespace vantrel::laser
