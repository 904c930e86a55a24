// The Moshiboard device type: its byte scramble, its modules, and jobs consumed silently.
#include "devices/laser/moshi_device.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "devices/laser/testing/device_teardown.h"

#include <gtest/gtest.h>

namespace vantrel::laser {
namespace {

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
    EXPECT_TRUE(spooler->empty());
    EXPECT_EQ(interpreter->speed.load(), 55.0);
    EXPECT_EQ(pipe->length(), 0u);
    // A move is accepted but the board is not driven, so the position stays.
    EXPECT_EQ(interpreter->current_x().to_real().value_or(-1), 0.0);

    testing::close_device(*kernel, *device);
}

} // namespace
} // namespace vantrel::laser
