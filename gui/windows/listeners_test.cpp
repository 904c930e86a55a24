/*
 * Checks that one clear() removes a signal listener and a channel watcher together and drops
 * deliveries already under way. Two ManualRunLater queues, drained by hand, separate the kernel's
 * run-later from the hop given to Listeners. The test can therefore place the clear between
 * queuing and delivery.
 */
#include "gui/windows/listeners.h"
#include "kernel/kernel.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct ListenersTest : ::testing::Test {
    void SetUp() override {
        kernel->set_run_later(gui.function());
        kernel->open("module", "Signaler");
    }
    // Hands queued signal messages to the kernel's run-later queue, then drains that queue.
    void pass() {
        kernel->signaler()->delegate_messages();
        gui.drain();
    }
    std::shared_ptr<Kernel> kernel = Kernel::create();
    ManualRunLater gui;
    ManualRunLater hop;
    std::vector<std::string> seen;
};

TEST_F(ListenersTest, OneClearRemovesSignalsAndWatchersAndStopsWhatIsOnItsWay) {
    Listeners listeners(hop.function());
    listeners.listen(*kernel, "units", [this](const SignalArgs&) { seen.push_back("units"); });
    listeners.watch(*kernel, "usb", [this](const std::string& text) { seen.push_back(text); });
    EXPECT_EQ(listeners.size(), 2u);
    pass();
    kernel->signal("units");
    kernel->channel("usb")("first");
    pass();
    // The channel text is still waiting in the hop queue, so only the signal has arrived.
    EXPECT_EQ(seen, (std::vector<std::string>{"units"}));
    hop.drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"units", "first"}));

    // A line already handed over and a signal already queued arrive after the clear: dropped.
    kernel->channel("usb")("late");
    kernel->signal("units");
    listeners.clear();
    EXPECT_EQ(listeners.size(), 0u);
    hop.drain();
    pass();
    kernel->channel("usb")("after");
    kernel->signal("units");
    pass();
    hop.drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"units", "first"}));
    // The clear also unregistered the listener from the hub, not just silenced it.
    EXPECT_TRUE(kernel->signaler()->listener_names("units").empty());
}

} // namespace
} // namespace vantrel::gui
