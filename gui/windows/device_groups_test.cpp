/*
 * Tests the device manager's rules against an in-memory store: the fixture seeds two numbered
 * groups and one group whose name is not a number, and the tests read the list's rows, apply the
 * change dialog's OK, open a running plotter and toggle autoboot, then check what lands in the
 * store. Each test gets a fresh store and kernel, so writes in one test never reach another.
 */
#include "gui/windows/device_groups.h"
#include "kernel/memory_store.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct DeviceGroupsTest : ::testing::Test {
    // Group 1 holds a driver name, a port and a width; group 2 holds only a type; "keymap" is not
    // a whole number, so device_rows must skip it.
    void SetUp() override {
        store->write_text("1/device_name", "halvorn");
        store->write_text("1/com", "/dev/ttyUSB0");
        store->write_int("1/bed_width", 400);
        store->write_text("2/type", "DMPL");
        store->write_text("keymap/a", "home");
    }
    // "-" stands for an absent key, so a test can tell a missing write from a stored empty text.
    std::string stored(const std::string& path) const {
        return store->read_text(path).value_or("-");
    }
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // The store is declared first, so it already exists when the kernel is created from it.
    std::shared_ptr<Kernel> kernel = Kernel::create(store);
};

TEST_F(DeviceGroupsTest, RowsOfTheNumberedGroupsWithWhatThePlotterReallyUses) {
    // Group 1 keeps its stored port even though no listed port matches it. Group 2 stores no port,
    // so its row shows the default: the second entry, the one holding "CH340".
    auto rows = device_rows(*kernel, {"USB Serial", "USB-SERIAL CH340 (COM5)"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].uid, 1);
    EXPECT_EQ(rows[0].com, "/dev/ttyUSB0");
    EXPECT_EQ(rows[0].type, "HPGL") << "absent: the plotter writes HPGL";
    EXPECT_EQ(rows[0].bed_width, "400");
    // Group 1 stores no height or angle, so these texts are the defaults the row falls back to.
    EXPECT_EQ(rows[0].bed_height, "210");
    EXPECT_EQ(rows[0].angle, "0.38");
    EXPECT_EQ(rows[1].uid, 2);
    EXPECT_EQ(rows[1].driver, "halvorn");
    EXPECT_EQ(rows[1].type, "DMPL");
    EXPECT_EQ(rows[1].com, "USB-SERIAL CH340 (COM5)");
    // With no "CH340" entry in the list, the default port is "COM1".
    EXPECT_EQ(default_port({"USB Serial"}), "COM1");
}

TEST_F(DeviceGroupsTest, TheRowShowsTheTypeThePlotterReads) {
    // The stored type is lowercase with a leading space; the row shows it trimmed and uppercased,
    // the form the plotter reads.
    store->write_text("2/type", " dmpl");
    auto rows = device_rows(*kernel, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].type, "DMPL");
}

TEST_F(DeviceGroupsTest, OkKeepsTheStoredPortWithoutAChoiceAndTheBedAtLeastOne) {
    DeviceChange change;
    change.type = "HPGL";
    // Width 0 is stored as 1, the bed's least size. `com` stays unset, so the stored
    // "/dev/ttyUSB0" must survive.
    change.bed_width = 0;
    change.bed_height = 300;
    change.angle = 0.5;
    apply_change(*kernel, 1, change);
    EXPECT_EQ(stored("1/com"), "/dev/ttyUSB0");
    EXPECT_EQ(stored("1/type"), "HPGL");
    EXPECT_EQ(store->read_int("1/bed_width"), 1);
    EXPECT_EQ(store->read_int("1/bed_height"), 300);
    EXPECT_EQ(stored("1/angle_value"), "0.5");
    // Once a port is chosen, it replaces the stored one.
    change.com = "/dev/pts/7";
    apply_change(*kernel, 1, change);
    EXPECT_EQ(stored("1/com"), "/dev/pts/7");
}

// A running plotter keeps its type as a setting of its own: the change reaches it, or its
// flush at shutdown would write the old type back over the one just chosen.
TEST_F(DeviceGroupsTest, OkGivesARunningDeviceItsNewType) {
    // The device takes the opener as its parent and reads its uid from the "uid" keyword, with 1
    // when that keyword is absent.
    struct Plotter : Device {
        Plotter(Device& opener, const OpenArgs& args)
            : Device(&opener, args.kw<int>("uid").value_or(1), nullptr) {}
    };
    kernel->register_device("halvorn", class_entry<Plotter>("Plotter"));
    OpenArgs args;
    args.keywords.set("uid", std::any(1));
    auto device = kernel->device_instance_open("halvorn", "1", std::move(args));
    ASSERT_TRUE(device);
    // The device's own type starts as "HPGL". If apply_change did not reach the device, the flush
    // below would write "HPGL" back over "DMPL".
    device->setting(ValueType::Text, "type", Value(std::string("HPGL")));
    DeviceChange change;
    change.type = "DMPL";
    change.bed_width = 310;
    change.bed_height = 210;
    apply_change(*kernel, 1, change);
    EXPECT_EQ(device->get_attr("type"), Value(std::string("DMPL")));
    device->flush();
    EXPECT_EQ(stored("1/type"), "DMPL");
    kernel->close("device", "1");
}

TEST_F(DeviceGroupsTest, AutobootOfAStoredOnlyGroupTogglesThroughItsFlush) {
    // Group 2 stores no autoboot, which counts as true, so the first toggle stores 0 and the
    // second stores 1. No device is open, so each value arrives through the group's flush.
    toggle_autoboot(*kernel, 2);
    EXPECT_EQ(store->read_int("2/autoboot"), 0);
    toggle_autoboot(*kernel, 2);
    EXPECT_EQ(store->read_int("2/autoboot"), 1);
}

} // namespace
} // namespace vantrel::gui
