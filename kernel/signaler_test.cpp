/*
 * Exercises the signal hub with passes driven by hand: each test posts passes to a ManualRunLater
 * and drains it on the test thread, so every delivery lands at a known step. The tests cover which
 * values reach listeners in a pass, the order of adds, removals and messages within one pass,
 * last_signal, error reporting, listeners whose owner is gone, shutdown warnings, routing of
 * device signals on the kernel, and concurrent signalling while passes run directly on the calling
 * thread.
 */
#include "kernel/base/exception_hook.h"
#include "kernel/base/textform.h"
#include "kernel/device.h"
#include "kernel/signaler.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace vantrel {
namespace {

// What one listener received, as text ("(2,)") so expectations read as the console shows them.
struct Calls {
    std::vector<std::string> seen;
    Listener listener(std::string tag, std::shared_ptr<const void> guard = nullptr) {
        // The key pairs this Calls with the tag, so unlisten with {&calls, tag} finds it; the tag
        // is also the name that listener_names and error reports show.
        Listener l{ListenerKey{this, tag}, tag,
                   [this](const SignalArgs& args) { seen.push_back(repr_of(Value::tuple(args))); },
                   std::nullopt};
        // A guard is held only weakly, so the listener never keeps its owner alive; once the owner
        // expires the pass skips and drops the listener.
        if (guard)
            l.guard = std::weak_ptr<const void>(guard);
        return l;
    }
};

class SignalerTest : public ::testing::Test {
protected:
    // From here on every pass of the fixture's hub waits in gui's queue instead of running at
    // once.
    void SetUp() override { hub->set_run_later(gui.function()); }
    // One 0.05 s tick of the job, then the GUI thread runs what was posted.
    void pass() {
        // The tick only posts a pass through run_later; nothing is delivered until drain runs it.
        hub->delegate_messages();
        gui.drain();
    }

    std::shared_ptr<Signaler> hub = std::make_shared<Signaler>();
    ManualRunLater gui;
};

TEST_F(SignalerTest, DeliveryRules) {
    using Step = std::function<void(Signaler&, Calls&)>;
    struct Row {
        const char* name;
        std::vector<Step> steps; // a pass runs after each step
        std::vector<std::string> seen;
    };
    auto listen = [](const char* tag) {
        return [tag](Signaler& s, Calls& c) { s.listen("code", c.listener(tag)); };
    };
    auto signal = [](int v) { return [v](Signaler& s, Calls&) { s.signal("code", {v}); }; };
    // Each row runs on a fresh hub, so listeners and last messages never carry over from one row
    // to the next.
    const Row rows[] = {
        {"two signals in one interval: only the second",
         {listen("a"),
          [](Signaler& s, Calls&) {
              // Both land in the same interval, so 2 replaces 1 in the queue before any pass and
              // only "(2,)" is seen.
              s.signal("code", {1});
              s.signal("code", {2});
          }},
         {"(2,)"}},
        {"signalled before any listener: the late listener gets it, then the rest",
         {signal(1), listen("a"), signal(2)},
         {"(1,)", "(2,)"}},
        {"listening twice: two calls per message",
         {listen("a"), listen("a"), signal(3)},
         {"(3,)", "(3,)"}},
        {"unlisten removes one of two",
         {listen("a"), listen("a"),
          [](Signaler& s, Calls& c) {
              // Only one of the two listeners sharing this key goes, which is why "(4,)" arrives
              // once rather than twice or not at all.
              s.unlisten("code", {&c, "a"});
              s.signal("code", {4});
          }},
         {"(4,)"}},
        {"listen and unlisten before the pass: the last message once, then nothing",
         {signal(1),
          [](Signaler& s, Calls& c) {
              // In the next pass the add runs first and hands over the last message (1,), then the
              // removal takes the listener out before messages go, so 5 and 6 never reach it.
              s.listen("code", c.listener("a"));
              s.unlisten("code", {&c, "a"});
              s.signal("code", {5});
          },
          signal(6)},
         {"(1,)"}},
        {"other codes never reach the listener",
         {listen("a"), [](Signaler& s, Calls&) { s.signal("other", {1}); }},
         {}},
    };
    for (const auto& row : rows) {
        auto fresh = std::make_shared<Signaler>();
        ManualRunLater later;
        fresh->set_run_later(later.function());
        Calls calls;
        for (const auto& step : row.steps) {
            step(*fresh, calls);
            fresh->delegate_messages();
            later.drain();
        }
        EXPECT_EQ(calls.seen, row.seen) << row.name;
    }
}

TEST_F(SignalerTest, LastSignalSeesOnlyDeliveredMessagesAndKeepsOrder) {
    std::vector<std::string> order;
    hub->listen("b", {{&order, "b"}, "b", [&](const SignalArgs&) { order.push_back("b"); }, {}});
    hub->listen("a", {{&order, "a"}, "a", [&](const SignalArgs&) { order.push_back("a"); }, {}});
    // Applies the two adds; neither code has been signalled yet, so no last message is handed
    // over.
    pass();
    hub->signal("b", {1});
    hub->signal("a", {Value("x"), 2.5});
    hub->signal("b", {3}); // keeps the place of its first signal
    // The pending {3} is not yet delivered, so last_signal still sees nothing.
    EXPECT_EQ(hub->last_signal("b"), std::nullopt);
    pass();
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(hub->last_signal("b"), (SignalArgs{3}));
    EXPECT_EQ(hub->last_signal("a"), (SignalArgs{"x", 2.5}));
    // {4} waits for the next pass, so last_signal keeps the delivered {3}.
    hub->signal("b", {4});
    EXPECT_EQ(hub->last_signal("b"), (SignalArgs{3}));
}

TEST_F(SignalerTest, UnlistenOfAStrangerPrintsTheValueErrorLine) {
    Calls calls;
    hub->listen("code", calls.listener("Console.on_x"));
    hub->unlisten("code", {&calls, "stranger"});
    hub->unlisten("never", {&calls, "stranger"});
    // Capture starts only now, yet both lines appear: the failed removals are reported while the
    // pass runs, each listing the code's current listener names.
    testing::internal::CaptureStdout();
    pass();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Value error removing: [Console.on_x]  code\n"
                                                      "Value error removing: []  never\n");
    EXPECT_EQ(hub->listener_names("code"), std::vector<std::string>{"Console.on_x"});
}

TEST_F(SignalerTest, ThrowingListenerIsReportedAndNeverStopsDeliveries) {
    std::vector<std::string> reports;
    set_exception_handler([&](std::exception_ptr e, std::string_view context) {
        reports.push_back(std::string(context) + ": " + exception_text(e));
    });
    Calls calls;
    // Registered before "good", so the throw happens first and the rest of the pass must still go
    // on.
    hub->listen("code", {{&calls, "bad"},
                         "Bad.on_code",
                         [](const SignalArgs&) { throw std::runtime_error("boom"); },
                         {}});
    hub->listen("code", calls.listener("good"));
    hub->listen("next", calls.listener("next"));
    hub->signal("code", {1});
    hub->signal("next", {2});
    pass();
    // The flag is cleared even though a listener threw during the pass.
    EXPECT_FALSE(hub->processing());
    hub->signal("code", {3});
    pass();
    // Resets the handler so no later code calls a lambda that refers to this test's dead locals.
    set_exception_handler({});
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"(1,)", "(2,)", "(3,)"}));
    // One report per pass, since the bad listener throws on both deliveries of "code".
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "signal listener Bad.on_code of 'code': boom");
}

TEST_F(SignalerTest, ListenerOfAGoneOwnerIsSkippedAndDropped) {
    Calls calls;
    auto owner = std::make_shared<int>(1);
    hub->listen("code", calls.listener("window", owner));
    hub->signal("code", {1});
    pass();
    // Expires the guard; the pass for {2} skips the listener and drops it, but {2} still becomes
    // the code's last message.
    owner.reset();
    hub->signal("code", {2});
    pass();
    EXPECT_EQ(calls.seen, std::vector<std::string>{"(1,)"});
    EXPECT_TRUE(hub->listener_names("code").empty());

    // make_listener guards through the owning shared_ptr.
    struct Window {
        std::vector<SignalArgs> got;
        void on_code(const SignalArgs& args) { got.push_back(args); }
    };
    auto window = std::make_shared<Window>();
    hub->listen("code", make_listener(window, &Window::on_code, "Window.on_code"));
    hub->signal("code", {3});
    pass();
    // The new listener first gets the last message {2} on its add, then {3}, giving two entries.
    EXPECT_EQ(window->got, (std::vector<SignalArgs>{{2}, {3}}));
}

TEST_F(SignalerTest, ListenersMaySignalAndListenDuringAPass) {
    Calls calls;
    hub->listen("first", {{&calls, "relay"},
                          "relay",
                          [&](const SignalArgs& args) {
                              hub->signal("second", args);
                              // Signal and add made during a pass wait for the next pass; there
                              // the add finds no last message for "second", so "(7,)" is seen
                              // once, from the queued signal.
                              hub->listen("second", calls.listener("late"));
                          },
                          {}});
    hub->signal("first", {7});
    pass();
    EXPECT_TRUE(calls.seen.empty());
    pass();
    EXPECT_EQ(calls.seen, std::vector<std::string>{"(7,)"});
}

TEST_F(SignalerTest, APostedPassAfterTheHubIsGoneDoesNothing) {
    hub->signal("code", {1});
    hub->delegate_messages();
    // Drops the test's reference to the hub while its pass is still posted; drain still runs that
    // one function, which must then do nothing.
    hub.reset();
    EXPECT_EQ(gui.drain(), 1u);
}

TEST_F(SignalerTest, ShutdownWarnsOfListenersLeftAndForgetsThem) {
    ChannelHub channels;
    CaptureWatcher capture;
    channels.add_watcher("shutdown", capture.watcher());
    Calls calls;
    hub->listen("spooler;queue", calls.listener("Spooler.on_queue"));
    hub->listen("spooler;queue", calls.listener("Jobs.on_queue"));
    // Listened and unlistened before the same pass, so "empty" has no listeners at shutdown and
    // gets no warning line.
    hub->listen("empty", calls.listener("x"));
    hub->unlisten("empty", {&calls, "x"});
    hub->signal("spooler;queue", {1});
    pass();
    hub->shutdown(*channels.channel_open("shutdown"));
    // Names come in the order the listeners were added.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"WARNING: Listener 'spooler;queue' still "
                                                        "registered to [Spooler.on_queue, "
                                                        "Jobs.on_queue]."});
    EXPECT_EQ(hub->last_signal("spooler;queue"), std::nullopt);
    EXPECT_TRUE(hub->listener_names("spooler;queue").empty());
}

TEST_F(SignalerTest, OnTheKernelDeviceSignalsArrivePrefixedThroughItsJob) {
    FakeClock clock;
    auto kernel = std::make_shared<Device>();
    kernel->set_clock(clock);
    kernel->register_module("Signaler", class_entry<Signaler>("Signaler"));
    auto signaler = std::dynamic_pointer_cast<Signaler>(kernel->open("module", "Signaler"));
    ASSERT_TRUE(signaler);
    signaler->set_run_later(gui.function());
    // A device with uid 1 under the kernel; its signals reach the hub under the "1;" prefix, so
    // only listener "a" is called below.
    Device device1(kernel.get(), 1);

    Calls calls;
    signaler->listen(device_signal_code(1, "spooler;queue"), calls.listener("a"));
    signaler->listen(device_signal_code(0, "spooler;queue"), calls.listener("b"));
    device1.signal("spooler;queue", {2});
    // Moving the clock past the 0.05 s interval lets run_pass fire the delivery job, which posts
    // to gui.
    clock.advance(0.06);
    kernel->run_pass(clock.now());
    gui.drain();
    EXPECT_EQ(calls.seen, std::vector<std::string>{"(2,)"});
    EXPECT_EQ(signaler->last_signal("1;spooler;queue"), (SignalArgs{2}));

    // Once closed, the kernel's signals go nowhere.
    kernel->close("module", "Signaler");
    kernel->signal("spooler;queue", {3});
    clock.advance(0.06);
    kernel->run_pass(clock.now());
    // After close the kernel's signal posts nothing, so drain runs zero functions.
    EXPECT_EQ(gui.drain(), 0u);
}

TEST_F(SignalerTest, SignalsFromManyThreadsWhilePassesRun) {
    std::atomic<int> delivered{0};
    // With run_later empty each delegate_messages runs its pass at once, here concurrently with
    // the producer threads.
    hub->set_run_later({}); // passes run on the calling thread, as without the GUI
    hub->listen("position",
                {{this, "count"}, "count", [&](const SignalArgs&) { ++delivered; }, {}});
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                hub->signal("position", {t, i});
                if (i % 500 == 0)
                    (void)hub->last_signal("position");
            }
        });
    for (int i = 0; i < 200; ++i)
        hub->delegate_messages();
    for (auto& p : producers)
        p.join();
    // One last pass after the joins delivers whatever was still pending.
    hub->delegate_messages();
    EXPECT_GT(delivered.load(), 0);
    ASSERT_TRUE(hub->last_signal("position"));
    // Every producer's final signal has i = 1999, so whichever thread signalled last, the
    // delivered second value is 1999.
    EXPECT_EQ(hub->last_signal("position")->at(1), Value(1999));
}

TEST(DeviceSignalCode, KernelCodesCarryNoPrefix) {
    EXPECT_EQ(device_signal_code(0, "spooler;queue"), "spooler;queue");
    EXPECT_EQ(device_signal_code(12, "pipe;usb_state"), "12;pipe;usb_state");
}

} // namespace
} // namespace vantrel
