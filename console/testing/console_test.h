#pragma once
// A kernel with one plotter-like device (bed 310 x 210 mm, a spooler) and its console, driven
// by a fake clock without threads, and the console channel captured.
#include "console/console.h"
#include "kernel/kernel.h"
#include "kernel/spooler.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::console::fixtures {

class TestPlotter : public Device {
public:
    TestPlotter(Device& opener, const OpenArgs& args)
        : TestPlotter(device_args(opener, args)) {}
    explicit TestPlotter(DeviceArgs a)
        : Device(a.root, a.uid, a.config) {
        set_device_name("halvorn");
        set_device_location("COM");
    }
    void initialize_device(Device&, Channel&) override {
        setting(ValueType::Int, "bed_width", Value(310));
        setting(ValueType::Int, "bed_height", Value(210));
        open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    }
};

class ConsoleFixture : public ::testing::Test {
protected:
    ConsoleFixture() {
        kernel->set_clock(clock);
        kernel->register_device("halvorn", class_entry<TestPlotter>("TestPlotter"));
        kernel->register_module("Console", ClassEntry{"Console",
                                                      [this](Device& opener, const OpenArgs&) {
                                                          return std::make_shared<Console>(
                                                              table(), opener.clock());
                                                      },
                                                      {},
                                                      {}});
    }
    // Opened here rather than in the constructor, so a derived fixture's table() is used.
    void SetUp() override {
        device = open_device(1);
        device->add_watcher("console", capture.watcher());
        console = device->using_as<Console>("module", "Console");
    }
    void TearDown() override {
        for (const auto& name : kernel->instance_names("device"))
            kernel->device_instance_close(name);
    }

    // The standard families plus whatever a test adds.
    virtual CommandTable table() { return standard_commands(); }

    std::shared_ptr<Device> open_device(int uid) {
        OpenArgs args;
        args.keywords.set("uid", std::any(uid));
        return kernel->device_instance_open("halvorn", std::to_string(uid), std::move(args));
    }

    // Runs the lines and gives what they answered, echoes included.
    std::vector<std::string> run(const std::string& text) {
        capture.clear();
        console->write(text);
        return capture.lines();
    }

    // One scheduler pass of the device one console interval later.
    void pass() {
        clock.advance(0.05);
        device->run_pass(clock.now());
    }

    bool scheduled() const { return device->jobs().contains(*console); }

    FakeClock clock;
    std::shared_ptr<Kernel> kernel = Kernel::create();
    std::shared_ptr<Device> device;
    std::shared_ptr<Console> console;
    CaptureWatcher capture;
};

} // namespace vantrel::console::fixtures
