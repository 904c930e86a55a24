// The plotter's numeric settings against their declared ranges: a value outside is refused
// where it is set and the old one kept; a stored one is replaced by the default when the device
// starts, said on standard error and written back, so no module ever reads it.
#include "devices/plotter/plotter_settings.h"
#include "devices/plotter/testing/plotter_device_fixture.h"
#include "kernel/base/errors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vantrel::plotter {
namespace {

// The fixture supplies the kernel, the in-memory store, the captured signals and open_device;
// these tests add no state of their own.
class SettingRanges : public testing::PlotterDeviceFixture {};

TEST_F(SettingRanges, AValueOutsideIsRefusedNamingItAndTheRangeAndTheOldOneStays) {
    // With true the controller is the recording pipe, so no serial port is opened while the ranges
    // are checked.
    open_device(true);
    struct Row {
        const char* key;
        Value value;
        const char* refusal;
    };
    // NaN and the infinities are expected to be refused like any other value outside, and the
    // refusal prints them as "nan", "inf" and "-inf".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row holds a key, a value outside its range and the exact refusal, which names the
    // value, the range and the value kept; 1e19 is larger than any std::int64_t and int64 max is
    // far past the home adjustment's bound.
    const std::vector<Row> rows = {
        // Whole numbers.
        {"bed_width", Value(0), "bed_width 0 lies outside 1 to 4000; bed_width stays 310."},
        {"bed_height", Value(-5), "bed_height -5 lies outside 1 to 4000; bed_height stays 210."},
        {"buffer_max", Value(0), "buffer_max 0 lies outside 1 to 100000; buffer_max stays 900."},
        {"home_adjust_x", Value(std::numeric_limits<std::int64_t>::max()),
         "home_adjust_x 9223372036854775807 lies outside -1000000 to 1000000; home_adjust_x "
         "stays 0."},
        {"usb_index", Value(-2), "usb_index -2 lies outside -1 to 255; usb_index stays -1."},
        // Lengths in mm, live as reals.
        {"close_value", Value(1e9),
         "close_value 1e+09 lies outside 0 to 10; close_value stays 0.97."},
        {"angle_value", Value(nan),
         "angle_value nan lies outside 0 to 10; angle_value stays 0.38."},
        // Factors.
        {"scale_x", Value(-inf), "scale_x -inf lies outside -1000 to 1000; scale_x stays 1."},
        {"plot_reach_factor", Value(0.5),
         "plot_reach_factor 0.5 lies outside 1 to 10000; plot_reach_factor stays 100."},
        // A duration in seconds.
        {"write_timeout", Value(9e15),
         "write_timeout 9e+15 lies outside 0.1 to 86400; write_timeout stays 30."},
        {"write_timeout", Value(1e19),
         "write_timeout 1e+19 lies outside 0.1 to 86400; write_timeout stays 30."},
        {"write_timeout", Value(inf),
         "write_timeout inf lies outside 0.1 to 86400; write_timeout stays 30."},
    };
    // SCOPED_TRACE labels any failure with the row's refusal text, so a failing row can be told
    // apart from the others.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refusal);
        // Read first so that the check after the throw shows a refused set left the setting as it
        // was.
        const auto before = device->get_attr(row.key);
        try {
            device->set_attr(row.key, row.value);
            // Reached only when set_attr returned without throwing, that is, when the value
            // outside the range was taken.
            ADD_FAILURE() << "taken";
        } catch (const ValueError& error) {
            // The text must match exactly, number formatting included: 1e9 prints as "1e+09" and a
            // kept 1.0 as "1".
            EXPECT_STREQ(error.what(), row.refusal);
        }
        EXPECT_EQ(device->get_attr(row.key), before);
    }
    // Both ends are inside.
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, Value>>{{"bed_width", Value(4000)},
                                                    {"bed_height", Value(1)},
                                                    {"buffer_max", Value(1)},
                                                    {"close_value", Value(0.0)},
                                                    {"angle_value", Value(10.0)},
                                                    {"write_timeout", Value(0.1)},
                                                    {"write_timeout", Value(86400.0)}}) {
        // Both bounds are inclusive: 4000 and 1 for the bed, 0.0 and 10.0 for the compensations,
        // 0.1 and 86400 for the timeout are all taken with SetResult::Ok and read back unchanged.
        EXPECT_EQ(device->set_attr(key, value), SetResult::Ok) << key;
        EXPECT_EQ(device->get_attr(key), value) << key;
    }
}

TEST_F(SettingRanges, AStoredValueOutsideIsReplacedByTheDefaultAtStartAndSaid) {
    struct Row {
        const char* key;
        const char* stored;
        Value fallback;
        const char* said;
    };
    // The stored texts go under "1/<key>", the prefix of the device opened with uid 1.
    const std::vector<Row> rows = {
        {"bed_width", "0", Value(310), "bed_width 0 lies outside 1 to 4000; the default 310"},
        {"buffer_max", "-3", Value(900), "buffer_max -3 lies outside 1 to 100000; the default 900"},
        // A compensation is stored as text.
        {"close_value", "1e9", Value(0.97),
         "close_value 1e+09 lies outside 0 to 10; the default 0.97"},
        {"write_timeout", "1e19", Value(30.0),
         "write_timeout 1e+19 lies outside 0.1 to 86400; the default 30"},
        {"plot_reach_factor", "0", Value(100.0),
         "plot_reach_factor 0 lies outside 1 to 10000; the default 100"},
    };
    // Written before the device opens, so these are the values it finds in the store when it
    // starts.
    for (const auto& row : rows)
        store->write_text(std::string("1/") + row.key, row.stored);
    ::testing::internal::CaptureStderr();
    open_device(true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // Each replacement is one line "Device 1: the stored <key> <value> lies outside <low> to
        // <high>; the default <d> is used."; find lets the lines come in any order.
        EXPECT_NE(said.find(std::string("Device 1: the stored ") + row.said + " is used.\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(device->get_attr(row.key), row.fallback);
    }
    // The default is written back, so the store holds 310 for bed_width instead of the refused 0.
    EXPECT_EQ(store->read_int("1/bed_width"), 310) << "the next start reads the default too";
    // The bed the windows are told of is the one in force.
    const auto bed = signals.of("1;bed_size");
    ASSERT_EQ(bed.size(), 1u);
    EXPECT_EQ(bed[0], (std::vector<Value>{Value(310), Value(210)}));
}

TEST_F(SettingRanges, StoredValuesInsideAreKeptWithoutAWord) {
    store->write_text("1/bed_width", "4000");
    store->write_text("1/close_value", "0");
    store->write_text("1/write_timeout", "0.1");
    ::testing::internal::CaptureStderr();
    open_device(true);
    // The stored values sit exactly on the bounds, and an empty standard error shows the start
    // accepts them without a word.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(device->get_attr("bed_width"), Value(4000));
    // close_value is stored as the text "0" and read back as a real, so the live double is
    // compared.
    EXPECT_DOUBLE_EQ(device->close_value(), 0.0);
    EXPECT_EQ(device->get_attr("write_timeout"), Value(0.1));
}

} // namespace
} // namespace vantrel::plotter
