// The GRBL device type: what its registration offers and the G-code its interpreter writes.
#include "devices/laser/grbl_device.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/recording_pipe.h"
#include "devices/laser/testing/device_teardown.h"

#include <algorithm>
#include <any>
#include <gtest/gtest.h>

namespace vantrel::laser {
namespace {

// Each test gets a fresh kernel that knows the Spooler module and the "grbl" device type, with
// instance "1" of that type opened with uid 1. TearDown closes it through the shared teardown
// helper.
class GrblDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = std::make_shared<Device>();
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        kernel->register_device("grbl", class_entry<GrblDevice>("GrblDevice"));
        OpenArgs args;
        args.keywords.set("uid", 1);
        device = kernel->device_instance_open("grbl", "1", std::move(args));
    }
    void TearDown() override {
        testing::close_device(*kernel, *device);
    }

    std::shared_ptr<Device> kernel;
    std::shared_ptr<Device> device;
};

TEST_F(GrblDeviceTest, RegistersItsInterpreterAndTheEmulator) {
    // Both names must be among the kernel's registered modules once the grbl device has been
    // opened.
    auto names = kernel->registry().names("module");
    for (const char* name : {"GRBLInterpreter", "GRBLEmulator"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(device->device_name(), "GRBL");
    EXPECT_NE(std::dynamic_pointer_cast<GrblInterpreter>(interpreter_of(*device)), nullptr);
    EXPECT_NE(spooler_of(*device), nullptr);
}

TEST_F(GrblDeviceTest, WritesMovesWithChangedPowerAndARealFeed) {
    auto pipe = std::make_shared<vantrel::testing::RecordingPipe>();
    OpenArgs args;
    // The pipe goes in as a std::any holding a shared_ptr<Pipe>, so the interpreter writes its
    // G-code into the recording pipe and the test reads it back as text.
    args.keywords.set("pipe", std::any(std::shared_ptr<Pipe>(pipe)));
    auto interpreter = device->using_as<GrblInterpreter>(
        "module", GrblInterpreter::registry_name, std::move(args), OpenOptions{"gcode", {}});
    interpreter->set_power(500);
    interpreter->set_speed(20);
    interpreter->ensure_program_mode();
    // Only the first move carries S and F, because the second changes neither power nor speed.
    // Program mode wraps both moves between M3 and M5.
    interpreter->move(1000, 2000);
    interpreter->move(1500, 2000);
    interpreter->ensure_finished_mode();
    // 20 mm/s is 47.24 inches a minute: never cut down to F0.
    EXPECT_EQ(pipe->written(), "M3\n"
                               "G1 X1.000000 Y2.000000 S500.000000 F47.244120\n"
                               "G1 X1.500000 Y2.000000\n"
                               "M5\n");
}

} // namespace
} // namespace vantrel::laser
