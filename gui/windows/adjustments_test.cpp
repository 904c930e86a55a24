#include "gui/windows/adjustments.h"
#include "kernel/device.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(DeviceHold, PausesWhileOpenAndResumesOnceAtTheClose) {
    auto device = std::make_shared<Device>();
    std::vector<std::string> executed;
    for (const char* name : {"Realtime Pause", "Realtime Resume"})
        device->control_instance_add(
            name, [&executed, name](std::span<const Value>) { executed.emplace_back(name); });
    DeviceHold hold;
    hold.release();
    EXPECT_TRUE(executed.empty());
    hold.hold(*device);
    hold.release();
    hold.release();
    EXPECT_EQ(executed, (std::vector<std::string>{"Realtime Pause", "Realtime Resume"}));

    auto plain = std::make_shared<Device>(); // no such controls: it runs on
    hold.hold(*plain);
    hold.release();
    EXPECT_EQ(not_implemented_line("on_slider_speed_override"),
              "Event handler 'on_slider_speed_override' not implemented!");
}

} // namespace
} // namespace vantrel::gui
