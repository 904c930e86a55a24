// The machine windows' one way to a controller, over each board's real controller: the
// device's controller is found through its interpreter, steered and read through the
// controller interface alone, and a device without one says so.
#include "devices/laser/lhymicro_interpreter.h"
#include "devices/laser/lhystudios_device.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/fake_usb_backend.h"
#include "devices/link/controller.h"
#include "devices/link/testing/serial_fake_backend.h"
#include "devices/plotter/halvorn_device.h"
#include "devices/plotter/plotter_controller.h"
#include "devices/plotter/plotter_interpreter.h"
#include "gui/windows/device_access.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/memory_store.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/recording_pipe.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vantrel::gui {
namespace {

using vantrel::testing::eventually;

// A command line: each board takes it as one packet, the laser's padded to 30 bytes.
const std::string access_job = "IN;PU0,0;PD10,10;\n";
// The job without its newline, looked up with find in wire(), so any padding after it in the
// laser's 30-byte packet does not matter.
const std::string access_job_on_wire = "IN;PU0,0;PD10,10;";

// One board's device on a test kernel, with its port faked.
class BoardBench {
public:
    virtual ~BoardBench() = default;
    // Registers the board's device type on the given kernel and opens instance 1 of it.
    virtual std::shared_ptr<Device> open(Device& kernel) = 0;
    // Everything the port has taken, as the board's payload bytes.
    virtual std::string wire() const = 0;
    // The interpreter's own pulse-grouping flag.
    virtual std::atomic<bool>* interpreter_flag(Device& device) const = 0;
};

class PlotterBench final : public BoardBench {
public:
    std::shared_ptr<Device> open(Device& kernel) override {
        // The port record is taken before the device opens, so every write from the start is
        // captured.
        record_ = backend_.record(port_);
        plotter::PlotterModules modules = plotter::standard_plotter_modules();
        // Replaces only the controller factory so the plotter controller runs over the fake serial
        // backend bound to port_; the factory captures this, so the bench must outlive the device.
        modules.controller.factory = [this](Device&, const OpenArgs&) {
            auto controller = std::make_shared<plotter::PlotterController>(
                plotter::ControllerOptions{&backend_, 5, {}});
            controller->use_port(port_);
            return controller;
        };
        ClassEntry type = class_entry<plotter::HalvornDevice>("HalvornDevice");
        // Captures modules by value, so the device factory keeps its own copy of the replaced
        // controller factory.
        type.factory = [modules](Device& opener, const OpenArgs& args) {
            return std::make_shared<plotter::HalvornDevice>(opener, args, modules);
        };
        kernel.register_device("halvorn", std::move(type));
        OpenArgs args;
        args.keywords.set("uid", std::any(1));
        return kernel.device_instance_open("halvorn", "1", std::move(args));
    }
    std::string wire() const override {
        // Locked because the controller writes to the record while the test reads it.
        std::lock_guard lock(record_->mutex);
        return record_->written;
    }
    std::atomic<bool>* interpreter_flag(Device& device) const override {
        auto interpreter =
            device.find_as<plotter::PlotterInterpreter>("module", INTERPRETER_INSTANCE);
        return interpreter ? &interpreter->group_modulation : nullptr;
    }

private:
    std::string port_ = "/dev/fake-plotter";
    link::testing::FakeSerialBackend backend_;
    std::shared_ptr<link::testing::FakePortRecord> record_;
};

class LaserBench final : public BoardBench {
public:
    std::shared_ptr<Device> open(Device& kernel) override {
        laser::LhystudioOptions options;
        options.backend = &usb_;
        // Returns no vendor API, leaving the fake USB backend as the only way out.
        options.vendor = [] { return std::optional<laser::VendorCH341Api>(); };
        options.seed = 7;
        ClassEntry type;
        type.class_name = "LhystudiosDevice";
        type.factory = [options](Device& opener, const OpenArgs&) {
            return std::static_pointer_cast<Object>(
                std::make_shared<laser::LhystudiosDevice>(&opener, 1, nullptr, options));
        };
        kernel.register_device("lhystudios", type);
        return kernel.device_instance_open("lhystudios", "1");
    }
    // Each frame is 0x00, the 30-byte packet and its CRC, written as 0xA6 + 31 bytes and
    // 0xA6 + 1 byte.
    std::string wire() const override {
        // Drops the first byte of each write, so each frame becomes 32 bytes: 0x00, the 30-byte
        // packet and its CRC.
        std::string frames;
        for (const auto& write : usb_.writes())
            frames.append(write.begin() + 1, write.end());
        std::string packets;
        // Keeps bytes 1 to 30 of each full frame, so 64 bytes yield packets at offsets 1 and 33,
        // and a partial trailing frame is skipped.
        for (std::size_t at = 0; at + 32 <= frames.size(); at += 32)
            packets += frames.substr(at + 1, 30);
        return packets;
    }
    std::atomic<bool>* interpreter_flag(Device& device) const override {
        auto interpreter =
            device.find_as<laser::LhymicroInterpreter>("module", INTERPRETER_INSTANCE);
        return interpreter ? &interpreter->group_modulation : nullptr;
    }

private:
    laser::testing::FakeUsbBackend usb_{{laser::testing::FakeChip{48, 1, 4}}};
};

struct BoardKind {
    const char* name;
    std::function<std::unique_ptr<BoardBench>()> bench;
    // The window's "Manual Reset" is each board's own: the plotter's makes the sender ready
    // again (the held bytes go out), the laser board's drops what is queued.
    bool reset_sends_held_bytes;
};

class ControllerThroughAccess : public ::testing::TestWithParam<BoardKind> {
protected:
    // A stoppable controller is stopped first, then the device is closed on its kernel.
    ~ControllerThroughAccess() override {
        if (auto stoppable = std::dynamic_pointer_cast<Stoppable>(link::controller_of(*device)))
            stoppable->stop();
        laser::testing::close_device(*kernel, *device);
    }

    std::shared_ptr<link::Controller> controller() const { return link::controller_of(*device); }
    // The window's "Hold Controller", then the job written behind it.
    void hold_then_write() {
        // Start then pause is the window's Hold, so the job written next stays queued behind the
        // pause.
        ASSERT_TRUE(host().start());
        ASSERT_TRUE(host().pause());
        controller()->write(access_job);
    }
    DeviceControllerHost& host() { return host_; }

    std::shared_ptr<Device> kernel =
        std::make_shared<Device>(nullptr, 0, std::make_shared<MemoryStore>());
    std::unique_ptr<BoardBench> bench = GetParam().bench();
    // Members initialise in declaration order, so kernel and bench exist before open_device uses
    // them.
    std::shared_ptr<Device> device = open_device();

private:
    std::shared_ptr<Device> open_device() {
        // The Spooler module is registered on the kernel before the bench opens the device.
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        return bench->open(*kernel);
    }

    // Declared last so it binds the device only after open_device has set it.
    DeviceControllerHost host_{*device};
};

TEST_P(ControllerThroughAccess, IsTheInterpretersPipeAndItsFlagTheInterpretersOwn) {
    auto found = controller();
    ASSERT_NE(found, nullptr);
    // The host's controller must be the very object the interpreter writes into, in its initial
    // state with nothing queued.
    EXPECT_EQ(std::static_pointer_cast<Pipe>(found), interpreter_of(*device)->pipe());
    EXPECT_TRUE(host().has_controller());
    EXPECT_EQ(found->controller_state(), STATE_INITIALIZE);
    EXPECT_EQ(found->pending_bytes(), 0u);

    std::atomic<bool>* flag = group_modulation_of(*device);
    ASSERT_NE(flag, nullptr);
    // The same pointer, not a copy: setting it through the window changes the interpreter's own
    // flag.
    EXPECT_EQ(flag, bench->interpreter_flag(*device));
}

TEST_P(ControllerThroughAccess, HoldKeepsTheBytesAndResumeSendsThem) {
    hold_then_write();
    auto c = controller();
    EXPECT_EQ(c->controller_state(), STATE_PAUSE);
    // The whole job, newline included, is held: 18 bytes.
    EXPECT_EQ(c->pending_bytes(), access_job.size());
    EXPECT_EQ(pending_text(*device, "none").text, access_job);
    EXPECT_EQ(bench->wire().find(access_job_on_wire), std::string::npos);

    ASSERT_TRUE(host().resume());
    EXPECT_NE(c->controller_state(), STATE_PAUSE);
    ASSERT_TRUE(eventually([&] { return c->pending_bytes() == 0; }));
    ASSERT_TRUE(
        eventually([&] { return bench->wire().find(access_job_on_wire) != std::string::npos; }));
    // Once drained the snapshot exists but is empty, so the text is "" and not the fallback
    // "none".
    EXPECT_EQ(pending_text(*device, "none").text, "");
}

TEST_P(ControllerThroughAccess, ResetEmptiesTheHeldQueueTheBoardsWay) {
    hold_then_write();
    auto c = controller();
    ASSERT_TRUE(host().reset());
    ASSERT_TRUE(eventually([&] { return c->pending_bytes() == 0; }));
    if (GetParam().reset_sends_held_bytes) {
        EXPECT_TRUE(eventually(
            [&] { return bench->wire().find(access_job_on_wire) != std::string::npos; }));
    } else {
        // The laser board drops its queue but stays paused, and nothing reaches the wire.
        EXPECT_EQ(c->controller_state(), STATE_PAUSE) << "dropping the queue holds on";
        EXPECT_EQ(bench->wire().find(access_job_on_wire), std::string::npos);
    }
}

// Names each instance after its board, as in Boards/ControllerThroughAccess.Test/plotter.
INSTANTIATE_TEST_SUITE_P(
    Boards, ControllerThroughAccess,
    ::testing::Values(BoardKind{"plotter", [] { return std::make_unique<PlotterBench>(); }, true},
                      BoardKind{"laser", [] { return std::make_unique<LaserBench>(); }, false}),
    [](const ::testing::TestParamInfo<BoardKind>& info) { return std::string(info.param.name); });

// A device type whose interpreter writes into a plain pipe, and one with no interpreter.
TEST(ControllerThroughAccessWithout, ADeviceWithoutControllerAnswersSo) {
    // One device has no interpreter; the other's interpreter writes into a plain recording pipe,
    // which controller_of does not count as a controller.
    auto bare = std::make_shared<Device>();
    auto with_pipe = std::make_shared<Device>();
    with_pipe->add(
        "module", INTERPRETER_INSTANCE,
        std::make_shared<Interpreter>(std::make_shared<vantrel::testing::RecordingPipe>()));
    for (Device* device : {bare.get(), with_pipe.get()}) {
        EXPECT_EQ(link::controller_of(*device), nullptr);
        DeviceControllerHost host(*device);
        EXPECT_FALSE(host.has_controller());
        EXPECT_FALSE(host.start());
        EXPECT_FALSE(host.pause());
        EXPECT_FALSE(host.resume());
        EXPECT_FALSE(host.reset());
        EXPECT_EQ(pending_text(*device, "Could not find buffer.\n").text,
                  "Could not find buffer.\n");
        EXPECT_EQ(group_modulation_of(*device), nullptr);
    }
}

} // namespace
} // namespace vantrel::gui
