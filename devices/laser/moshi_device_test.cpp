// The Moshiboard device type: its byte scramble, its modules, and jobs consumed silently.
#include "devices/laser/moshi_device.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/fake_usb_backend.h"
#include "devices/link/connection_states.h"
#include "kernel/channels.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/idle_device.h"

#include <gtest/gtest.h>

namespace vantrel::laser {
namespace {

// Checks every byte value: reconvert must invert convert, and bit 0 must survive. Requiring more
// than 200 changed bytes rules out a scramble that leaves most bytes alone.
TEST(MoshiConvert, ReconvertUndoesConvertAndBitZeroStays) {
    int changed = 0;
    for (int q = 0; q < 256; ++q) {
        auto byte = static_cast<std::uint8_t>(q);
        auto scrambled = MoshiInterpreter::convert(byte);
        EXPECT_EQ(MoshiInterpreter::reconvert(scrambled), byte) << q;
        EXPECT_EQ(scrambled & 1, byte & 1) << q;
        changed += scrambled != byte;
    }
    EXPECT_GT(changed, 200);
}

TEST(MoshiboardDevice, OpensItsModulesAndConsumesJobsWithoutOutput) {
    auto kernel = std::make_shared<Device>();
    // The device opens a module named Spooler, so the kernel must know that class before the
    // device is opened.
    kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    kernel->register_device("moshiboard", class_entry<MoshiboardDevice>("MoshiboardDevice"));
    OpenArgs args;
    args.keywords.set("uid", 1);
    auto device = kernel->device_instance_open("moshiboard", "1", std::move(args));
    EXPECT_EQ(device->device_name(), "Moshiboard");
    auto interpreter = std::dynamic_pointer_cast<MoshiInterpreter>(interpreter_of(*device));
    ASSERT_NE(interpreter, nullptr);
    auto pipe = interpreter->pipe();
    ASSERT_NE(std::dynamic_pointer_cast<MoshiboardController>(pipe), nullptr);

    auto spooler = spooler_of(*device);
    ASSERT_NE(spooler, nullptr);
    spooler->job(Command(COMMAND_MOVE, {Value(500), Value(700)}));
    spooler->job(Command(COMMAND_SET_SPEED, {Value(55.0)}));
    // The ticks the device's scheduler would give it.
    for (int tick = 0; tick < 20; ++tick)
        interpreter->process_spool();
    // Both jobs leave the spool although nothing reaches the board: the speed is stored, the pipe
    // stays empty and the move leaves x at its starting 0.
    EXPECT_TRUE(spooler->empty());
    EXPECT_EQ(interpreter->speed.load(), 55.0);
    EXPECT_EQ(pipe->length(), 0u);
    // A move is accepted but the board is not driven, so the position stays.
    EXPECT_EQ(interpreter->current_x().to_real().value_or(-1), 0.0);

    testing::close_device(*kernel, *device);
}

// The controller on a device of its own, over a scripted bus, with its "usb" lines captured.
struct MoshiUsb {
    // Builds a bare idle device rather than a Moshiboard, so only the controller is exercised.
    explicit MoshiUsb(std::vector<testing::FakeChip> chips) : usb(std::move(chips)) {
        kernel->register_device("idle", class_entry<vantrel::testing::IdleDevice>("IdleDevice"));
        OpenArgs args;
        args.keywords.set("uid", 1);
        device = kernel->device_instance_open("idle", "1", std::move(args));
        for (const char* key : {"usb_index", "usb_bus", "usb_address", "usb_serial", "usb_version"})
            device->setting(ValueType::Int, key, Value(-1));
        // Every filter setting is declared as -1 beforehand, so filters() reads these values
        // rather than the settings' fallbacks. The watcher is attached before the controller
        // opens, so the lines from its "usb" channel are captured.
        device->channels().add_watcher("usb", lines.watcher());
        ClassEntry entry;
        entry.class_name = MoshiboardController::registry_name;
        // The factory hands the controller the fake bus and a vendor loader that yields no API, so
        // only the libusb route can find a chip.
        entry.factory = [this](Device&, const OpenArgs&) {
            return std::static_pointer_cast<Object>(std::make_shared<MoshiboardController>(
                &usb, [] { return std::optional<VendorCH341Api>(); }));
        };
        controller = std::dynamic_pointer_cast<MoshiboardController>(device->open_class(
            "module", MoshiboardController::registry_name, entry, {}, OpenOptions{"pipe", {}}));
    }
    // Closes the device in the destructor body, before any member is destroyed, while the fake bus
    // the controller refers to still exists.
    ~MoshiUsb() { testing::close_device(*kernel, *device); }

    testing::FakeUsbBackend usb;
    std::shared_ptr<Device> kernel = std::make_shared<Device>();
    std::shared_ptr<Device> device;
    std::shared_ptr<MoshiboardController> controller;
    CaptureWatcher lines;
};

TEST(MoshiboardController, DetectsTheChipAndReportsItsVersion) {
    MoshiUsb m({testing::FakeChip{48, 2, 9}});
    m.controller->open();
    EXPECT_TRUE(m.controller->has_driver());
    const auto lines = m.lines.lines();
    // Index of the first matching line, or lines.size() when it was never logged, so the ordering
    // checks also fail when a line is missing.
    const auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    // The version line must be logged at all and must come before the driver detection line.
    ASSERT_LT(at("CH341 Chip Version: 48"), static_cast<long>(lines.size()));
    EXPECT_LT(at("CH341 Chip Version: 48"), at("Driver Detected: LibUsb"));
    EXPECT_EQ(m.controller->usb_state.load(), link::STATE_CONNECTED);
    // close must release every handle the fake bus gave out.
    m.controller->close();
    EXPECT_EQ(m.usb.open_handles(), 0);
}

TEST(MoshiboardController, NoChipLogsBothAttemptsAndRefuses) {
    MoshiUsb m({});
    EXPECT_THROW(m.controller->open(), ConnectionRefused);
    EXPECT_FALSE(m.controller->has_driver());
    const auto lines = m.lines.lines();
    const auto at = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    // With no chip, libusb is tried and finds nothing, then the vendor route is skipped because
    // the loader gives no API, and open throws.
    EXPECT_LT(at("Using LibUSB to connect."), at("Devices Not Found."));
    EXPECT_LT(at("Devices Not Found."), at("No Windll interfacing. Skipping."));
    EXPECT_LT(at("No Windll interfacing. Skipping."), static_cast<long>(lines.size()));
}

} // namespace
} // namespace vantrel::laser
