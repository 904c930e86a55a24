/*
 * Tests the gate against a fake toolkit. Its posts pile up in a queue, and its GUI thread is the
 * one that built it, which is the test's own thread.
 */
#include "gui/run_later_gate.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// A stand-in for the toolkit: posts queue up until the "GUI thread" drains them.
struct FakeToolkit {
    std::thread::id gui = std::this_thread::get_id();
    std::vector<std::function<void()>> queue;
    std::mutex mutex;
    RunLaterGate gate{[this](std::function<void()> fn) {
                          std::lock_guard lock(mutex);
                          queue.push_back(std::move(fn));
                      },
                      [this] { return std::this_thread::get_id() == gui; }};
    void drain() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            // Swapping under the lock lets the queued calls run, and post again, while the mutex
            // is free.
            now.swap(queue);
        }
        for (auto& fn : now)
            fn();
    }
};

TEST(RunLaterGate, OnTheGuiThreadRunsBeforeItReturns) {
    FakeToolkit toolkit;
    int ran = 0;
    toolkit.gate.run([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(toolkit.queue.empty());
}

TEST(RunLaterGate, FromAnotherThreadRunsLaterInOrder) {
    FakeToolkit toolkit;
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            toolkit.gate.run([&order, i] { order.push_back(i); });
    });
    worker.join();
    // The worker is not the GUI thread, so its three calls wait in the queue until the drain.
    EXPECT_TRUE(order.empty());
    toolkit.drain();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(RunLaterGate, AfterCloseCallsAreDroppedOnEveryThread) {
    FakeToolkit toolkit;
    toolkit.gate.close();
    int ran = 0;
    toolkit.gate.run([&] { ++ran; });
    // The worker's call is dropped before it is posted, so the drain finds nothing.
    std::thread([&] { toolkit.gate.run([&] { ++ran; }); }).join();
    toolkit.drain();
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace vantrel::gui
