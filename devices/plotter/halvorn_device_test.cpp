// The plotter device: its settings on a fresh and on a filled store, its modules, its signals,
// what a flush writes back, and a job from the spool to the far end of a pty.
#include "devices/link/testing/serial_socat_pair.h"
#include "devices/plotter/halvorn_device.h"
#include "devices/plotter/testing/plotter_device_fixture.h"
#include "kernel/testing/eventually.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::plotter {
namespace {

using namespace std::chrono_literals;

// The fixture provides the kernel, the store, the signal recorder, the recording pipe and the
// open_device, spool and ticks helpers.
class DeviceTest : public testing::PlotterDeviceFixture {};

// Polls until the controller's queue is drained; false if it does not drain within eventually's
// limit.
bool eventually_empty(const PlotterController& controller) {
    return vantrel::testing::eventually([&] { return controller.length() == 0; });
}

// The defaults on an empty store: exactly one bed_size signal carrying 310 by 210, and all three
// modules opened.
TEST_F(DeviceTest, FreshStoreGivesTheDefaultsAndItsThreeModules) {
    open_device(true);
    EXPECT_EQ(device->get_attr("bed_width"), Value(310));
    EXPECT_EQ(device->get_attr("bed_height"), Value(210));
    EXPECT_DOUBLE_EQ(device->angle_value(), 0.38);
    EXPECT_DOUBLE_EQ(device->close_value(), 0.97);
    EXPECT_EQ(device->switch_on.load(), -1);
    EXPECT_EQ(device->get_attr("board"), Value("Halvorn"));
    EXPECT_EQ(device->get_attr("usb_index"), Value(-1));
    EXPECT_EQ(device->get_attr("buffer_max"), Value(900));
    EXPECT_EQ(device->device_name(), "halvorn");
    EXPECT_EQ(device->device_location(), "COM");
    EXPECT_EQ(device->repr(), "halvornDevice(uid='1')");
    const auto bed = signals.of("1;bed_size");
    ASSERT_EQ(bed.size(), 1u);
    EXPECT_EQ(bed[0], (std::vector<Value>{Value(310), Value(210)}));
    EXPECT_NE(device->find("module", "pipe"), nullptr);
    EXPECT_NE(device->find("module", "interpreter"), nullptr);
    EXPECT_NE(device->find("module", "spooler"), nullptr);
}

// The stored texts: "abc" gives the 0.38 default, "1.5" is parsed, and "280" is read back as the
// number 280.
TEST_F(DeviceTest, StoredValuesWinAndABadCompensationTextGivesTheDefault) {
    store->write_text("1/angle_value", "abc");
    store->write_text("1/close_value", "1.5");
    store->write_text("1/bed_width", "280");
    open_device(true);
    EXPECT_DOUBLE_EQ(device->angle_value(), 0.38);
    EXPECT_DOUBLE_EQ(device->close_value(), 1.5);
    EXPECT_EQ(device->get_attr("bed_width"), Value(280));
}

// The registry entries exist from registration alone, without any plotter being opened.
TEST_F(DeviceTest, RegisteringTheTypeRegistersItsModules) {
    EXPECT_TRUE(kernel->registry().find("module", "LhymicroInterpreter"));
    EXPECT_TRUE(kernel->registry().find("module", "LhystudioController"));
}

// Another device type whose controller module has the plotter's registry name.
class OtherController : public Module {};
// Opens its own "pipe" from the shared registry under the plotter's controller name, to show that
// the plotter does not take its classes from there.
class OtherDevice : public Device {
public:
    using Device::Device;
    static void sub_register(Device& device) {
        device.register_module("LhystudioController",
                               class_entry<OtherController>("OtherController"));
    }
    void initialize_device(Device&, Channel&) override {
        open("module", "LhystudioController", {}, OpenOptions{"pipe", {}});
    }
};

// After the other type overwrites the registry name, both the running plotter and a freshly opened
// one still get the fixture's recording controller as "pipe". The reopened plotter replaces device
// so the fixture's teardown closes it.
TEST_F(DeviceTest, AnotherTypesModuleOfTheSameNameReplacesNothingOfThePlotters) {
    open_device(true);
    kernel->register_device("other", class_entry<OtherDevice>("OtherDevice"));
    auto other = kernel->device_instance_open("other", "2");
    EXPECT_NE(other->find_as<OtherController>("module", "pipe"), nullptr);
    EXPECT_EQ(device->find("module", "pipe"), recording);
    // A plotter opened after the other type took the name still gets its own controller.
    kernel->close("device", "1");
    auto again = kernel->device_instance_open("halvorn", "1");
    EXPECT_EQ(again->find("module", "pipe"), recording);
    EXPECT_NE(again->find_as<PlotterInterpreter>("module", "interpreter"), nullptr);
    device = std::dynamic_pointer_cast<HalvornDevice>(again);
    kernel->close("device", "2");
}

// The port is read when a job starts: changing the store mid-job leaves the running controller on
// the old one. flush writes the manager's new port and the live compensations back as text.
TEST_F(DeviceTest, TheJobsPortIsHandedToTheControllerAndAFlushKeepsTheStoredOne) {
    store->write_text("1/com", "/dev/old");
    link::testing::FakeSerialBackend backend;
    controller_sleep_hook = [](double) { std::this_thread::sleep_for(1ms); };
    open_device(false, &backend);
    spool(testing::cut_job(testing::shape_object(testing::square_path(), testing::square_bounds), 1000, 1000));
    ticks(40);
    auto controller = device->find_as<PlotterController>("module", "pipe");
    EXPECT_EQ(controller->port_text(), "/dev/old");
    // The device manager picks another port while the job runs: it counts from the next job.
    store->write_text("1/com", "/dev/new");
    EXPECT_EQ(controller->port_text(), "/dev/old");
    device->set_angle_value(0.5);
    device->flush();
    EXPECT_EQ(store->read_text("1/com"), "/dev/new");
    EXPECT_EQ(store->read_text("1/angle_value"), "0.5");
    EXPECT_EQ(store->read_text("1/close_value"), "0.97");
    controller->stop();
}

// A job spooled on the device reaches the far end of a pty byte for byte.
TEST_F(DeviceTest, SpooledSquareArrivesAtThePlotterByteExact) {
    // Needs socat for a real pty pair; without it the test is skipped instead of failed.
    vantrel::link::testing::SocatPtyPair pair;
    if (!pair.ok())
        GTEST_SKIP() << "socat is not installed";
    store->write_text("1/com", pair.host());
    open_device(false);
    spool(testing::cut_job(testing::shape_object(testing::square_path(), testing::square_bounds), 1000, 1000));
    ticks(40);
    // The exact byte stream the square job must produce at the plotter end.
    const std::string expected =
        "IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,2000,1985,2000,-15,"
        "1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;";
    EXPECT_EQ(pair.read_plotter(expected.size(), 5s), expected);
    // Every packet the controller reports sending is at most 31 bytes.
    for (const auto& values : signals.of("1;pipe;packet_text"))
        EXPECT_LE(values.at(0).as_bytes().size(), 31u);
    auto controller = device->find_as<PlotterController>("module", "pipe");
    // The queue must drain with no failed transfers.
    ASSERT_TRUE(eventually_empty(*controller));
    EXPECT_EQ(controller->failures(), 0u);
}

} // namespace
} // namespace vantrel::plotter
