/*
 * Tests three start-up helpers in isolation: reading `-s key=value` settings as the type an
 * attribute already holds, finding a server on a device tree, and the command sequence the
 * --origin job spools. Each test builds its own devices, so none needs a booted kernel.
 */
#include "kernel/commands.h"
#include "kernel/module.h"
#include "kernel/serves_peers.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

namespace vantrel::startup {
namespace {

TEST(ApplyDeviceSetting, ReadsTheValueAsTheAttributeType) {
    // One attribute of each type the rows below exercise: boolean, integer, real and text.
    Device device;
    device.setting(ValueType::Bool, "autohome", Value(true));
    device.setting(ValueType::Int, "bed_width", Value(310));
    device.setting(ValueType::Real, "angle", Value(0.5));
    device.setting(ValueType::Text, "com", Value("COM1"));
    struct Row {
        const char* key;
        const char* text;
        bool applied;
        Value after;
    };
    // The rows run in order on the same device, so a rejected row expects the value the row before
    // it left. "28x" keeps 280 and "wide" keeps 1.25. "yes" reads as true because only "False",
    // "false", "0" and "" read as false. "speed" was never declared, so it is refused and has no
    // value afterwards.
    for (const auto& row : {
             Row{"autohome", "False", true, Value(false)},
             Row{"autohome", "yes", true, Value(true)},
             Row{"autohome", "", true, Value(false)},
             Row{"bed_width", "280", true, Value(280)},
             Row{"bed_width", "28x", false, Value(280)},
             Row{"angle", "1.25", true, Value(1.25)},
             Row{"angle", "wide", false, Value(1.25)},
             Row{"com", "/dev/ttyUSB0", true, Value("/dev/ttyUSB0")},
             Row{"speed", "5", false, Value()},
         }) {
        EXPECT_EQ(apply_device_setting(device, {row.key, row.text}), row.applied) << row.key << "=" << row.text;
        EXPECT_EQ(device.get_attr(row.key).value_or(Value()), row.after) << row.key << "=" << row.text;
    }
}

// What keeps a headless run going once it has nothing else to do: a server open on the kernel
// or on a device under it.
TEST(ServesPeers, FoundOnTheDeviceOrADeviceUnderIt) {
    // Only a module that also derives from ServesPeers counts. The plain Module added to the root
    // leaves the answer false.
    struct Server : Module, ServesPeers {};
    auto root = std::make_shared<Device>();
    EXPECT_FALSE(serves_peers(*root));
    root->add("module", "plain", std::make_shared<Module>());
    EXPECT_FALSE(serves_peers(*root));
    auto child = std::make_shared<Device>();
    root->add("device", "1", child);
    child->add("module", "server", std::make_shared<Server>());
    // The server sits on the child, yet asking the root finds it too.
    EXPECT_TRUE(serves_peers(*root));
    EXPECT_TRUE(serves_peers(*child));
}

// The job's stream waits for earlier work, switches to rapid moves in absolute coordinates, then
// moves to 0,0. Those are exactly four commands, in that order.
TEST(OriginJob, ReturnsToZeroAfterTheRest) {
    auto job = std::dynamic_pointer_cast<FunctionJob>(origin_job());
    ASSERT_TRUE(job);
    auto stream = job->call();
    std::vector<int> codes;
    while (auto command = stream->next()) {
        codes.push_back(command->code);
        if (command->code == COMMAND_MOVE) {
            EXPECT_EQ(command->args, (std::vector<Value>{Value(0), Value(0)}));
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{COMMAND_WAIT_FINISH, COMMAND_MODE_RAPID, COMMAND_SET_ABSOLUTE,
                                       COMMAND_MOVE}));
}

} // namespace
} // namespace vantrel::startup
