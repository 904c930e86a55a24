// Scheduler threads, boot, shutdown order and thread bookkeeping, on small test doubles.
#include "kernel/base/exception_hook.h"
#include "kernel/device.h"
#include "kernel/testing/eventually.h"
#include "kernel/trace.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;
using vantrel::testing::eventually;

// Its name "idle" makes str() give "idle:<uid>", as the expected shutdown lines show.
class Idle : public Device {
public:
    Idle(Device& opener, const OpenArgs& args)
        : Idle(device_args(opener, args)) {}
    explicit Idle(DeviceArgs a)
        : Device(a.root, a.uid, a.config) {
        set_device_name("idle");
    }
};

class Stopper : public Module, public Stoppable {
public:
    // The counter is atomic because stop runs on the scheduler thread while the test thread reads
    // it.
    void stop() override { stops.fetch_add(1); }
    std::atomic<int> stops{0};
};

// It is neither Stoppable nor Bootable, so shutdown only closes it and boot skips it.
class Plain : public Module {};

class Booter : public Module, public Bootable {
public:
    void boot() override { boots.fetch_add(1); }
    std::atomic<int> boots{0};
};

class DeviceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kernel is owned by a shared_ptr, so threads started through it can hold it alive.
        kernel = std::make_shared<Device>();
        kernel->register_device("idle", class_entry<Idle>("Idle"));
        kernel->register_module("Stopper", class_entry<Stopper>("Stopper"));
        kernel->register_module("Plain", class_entry<Plain>("Plain"));
        kernel->register_module("Booter", class_entry<Booter>("Booter"));
        // Every device's shutdown reports on the root's "shutdown" channel, so this one watcher
        // captures all of them.
        kernel->add_watcher("shutdown", shutdown_lines.watcher());
    }
    void TearDown() override {
        // Children are stopped before the kernel. wait_all then joins every thread, so no closure
        // that captured test locals by reference outlives the test.
        for (const auto& name : kernel->instance_names("device"))
            if (auto d = kernel->find_as<Device>("device", name))
                d->stop();
        kernel->stop();
        ThreadRegistry::instance().wait_all();
    }
    std::shared_ptr<Device> open_idle(int uid) {
        OpenArgs args;
        // The uid and the instance name are the same number. A device's shutdown depends on this
        // when it removes itself from the root by std::to_string(uid).
        args.keywords.set("uid", uid);
        return kernel->device_instance_open("idle", std::to_string(uid), std::move(args));
    }
    bool said(const std::string& line) {
        auto lines = shutdown_lines.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    CaptureWatcher shutdown_lines;
    std::shared_ptr<Device> kernel;
};

std::size_t threads_named(const std::string& name) {
    std::size_t count = 0;
    // This counts OS threads by the name Linux keeps in each task's "comm" file. It relies on the
    // registry naming its threads, and on the names here staying within that file's 15-character
    // limit.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

TEST_F(DeviceRunTest, BootTwiceStartsOneNamedSchedulerThread) {
    auto device = open_idle(1);
    auto booter = std::static_pointer_cast<Booter>(device->open("module", "Booter"));
    device->open("module", "Plain"); // cannot boot: skipped
    device->boot();
    auto thread = device->scheduler_thread();
    device->boot();
    // The second boot finds the scheduler alive and keeps it, but it boots the modules again.
    EXPECT_EQ(device->scheduler_thread(), thread);
    EXPECT_EQ(booter->boots.load(), 2);
    // run() sets ACTIVE only once the scheduler thread has started, so the test polls for it.
    ASSERT_TRUE(eventually([&] { return device->state.load() == STATE_ACTIVE; }));
    EXPECT_EQ(threads_named("Device1"), 1u);
    EXPECT_EQ(device->instance_names("thread"), Lines{"Device1"});
    EXPECT_TRUE(device->find("control", "Debug Device"));
    device->stop();
    device->wait_for_scheduler();
    // The loop ends in END, but shutdown then sets TERMINATE.
    EXPECT_EQ(device->state.load(), STATE_TERMINATE);
}

TEST_F(DeviceRunTest, StopRightAfterBootStillEnds) {
    auto device = open_idle(1);
    device->boot();
    // The stop may land before run() starts its loop. The compare-exchange loop keeps TERMINATE,
    // so shutdown still runs.
    device->stop();
    device->wait_for_scheduler();
    EXPECT_TRUE(said("Shutdown."));
}

TEST_F(DeviceRunTest, ShutdownStepsInOrder) {
    auto device = open_idle(1);
    auto stopper = std::static_pointer_cast<Stopper>(device->open("module", "Stopper"));
    device->open("module", "Plain");
    std::atomic<bool> release{false};
    auto worker = device->threaded(
        [&] {
            while (!release.load())
                std::this_thread::sleep_for(1ms);
        },
        "worker");
    // The stop hook releases the loop, so "Asking thread to stop." is followed by a wait that
    // ends.
    worker->set_stop([&] { release = true; });
    device->boot();
    device->stop();
    device->wait_for_scheduler();
    // Stopper is stopped and then closed, while Plain is only closed. The worker is stopped and
    // waited for, and the scheduler Device1 is skipped as the current thread. No "Shutting down"
    // or "WARNING" lines appear, because nothing is left open. The last line appears because
    // device 1 was the kernel's only child.
    EXPECT_EQ(shutdown_lines.lines(), (Lines{
                                          "Shutting down.",
                                          "Saving Device State: 'idle:1'",
                                          "Stopping Stopper module: Module('Stopper')",
                                          "Closing Stopper module: Module('Stopper')",
                                          "Closing Plain module: Module('Plain')",
                                          "Finishing Thread worker for Thread(worker)",
                                          "Asking thread to stop.",
                                          "Waiting for thread worker: Thread(worker)",
                                          "Thread worker finished. Thread(worker)",
                                          "Finishing Thread Device1 for Thread(Device1)",
                                          "Device1 is the current shutdown thread",
                                          "Shutdown.",
                                          "All Devices are shutdown. Stopping Kernel.",
                                      }));
    EXPECT_EQ(stopper->stops.load(), 1);
    EXPECT_EQ(stopper->state.load(), STATE_END);
    EXPECT_EQ(kernel->state.load(), STATE_TERMINATE);
    // The detach at the start of shutdown suspends signals.
    EXPECT_TRUE(device->signal_suspended());
}

TEST_F(DeviceRunTest, DetachedLeftoversAreShutDownAndWarned) {
    // A module that sits in the thread table is neither stopped nor closed nor waited for: it
    // is detached at the end and reported as left open.
    auto device = open_idle(1);
    auto loose = std::make_shared<Plain>();
    device->add("thread", "stale", loose); // not a thread: no stop, no wait
    // The test thread calls shutdown directly, so there is no scheduler and the thread pass meets
    // only the Plain entry.
    device->shutdown(kernel->channel("shutdown"));
    EXPECT_TRUE(said("Thread stale exited safely None"));
    EXPECT_TRUE(said("Shutting down stale thread: Module('')"));
    EXPECT_TRUE(said("WARNING: thread stale was not closed."));
    EXPECT_EQ(loose->state.load(), STATE_END);
}

TEST_F(DeviceRunTest, DeviceWithoutThreadsSaysSo) {
    auto device = open_idle(1);
    // Never booted and with nothing threaded, the device has no "thread" table at all.
    device->shutdown(kernel->channel("shutdown"));
    EXPECT_TRUE(said("No threads required halting."));
}

TEST_F(DeviceRunTest, LastOfTwoDevicesStopsTheKernel) {
    kernel->boot();
    auto first = open_idle(1);
    auto second = open_idle(2);
    first->boot();
    second->boot();
    ASSERT_TRUE(eventually([&] { return kernel->state.load() == STATE_ACTIVE; }));

    first->stop();
    first->wait_for_scheduler();
    // The first device removed itself and left one sibling, so the kernel was only resumed.
    EXPECT_EQ(kernel->find("device", "1"), nullptr);
    EXPECT_FALSE(said("All Devices are shutdown. Stopping Kernel."));
    EXPECT_EQ(kernel->state.load(), STATE_ACTIVE);

    second->stop();
    second->wait_for_scheduler();
    EXPECT_TRUE(said("All Devices are shutdown. Stopping Kernel."));
    kernel->wait_for_scheduler();
    // The kernel's own shutdown runs once the last child has stopped it. Its last line is
    // "Shutdown.", since the root returns after resuming without saying more.
    EXPECT_TRUE(said("Saving Device State: 'Project'"));
    EXPECT_EQ(shutdown_lines.lines().back(), "Shutdown.");
}

TEST_F(DeviceRunTest, KernelShutdownStopsAndWaitsForEveryChild) {
    kernel->boot();
    auto first = open_idle(1);
    first->boot();
    auto never_booted = open_idle(2);
    // The kernel's shutdown takes its device table, then stops and waits for each child in turn.
    kernel->stop();
    kernel->wait_for_scheduler();
    auto lines = shutdown_lines.lines();
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    // Device 1's own shutdown lines fall between its Started and Finished lines, because the
    // kernel waits on its scheduler.
    EXPECT_LT(at("Device Shutdown Started: 'idle:1'"), at("Saving Device State: 'idle:1'"));
    EXPECT_LT(at("Saving Device State: 'idle:1'"), at("Device Shutdown Finished: 'idle:1'"));
    EXPECT_TRUE(said("Device Shutdown Finished: 'idle:2'")); // no thread: no wait
    EXPECT_EQ(first->state.load(), STATE_TERMINATE);
}

TEST_F(DeviceRunTest, DeviceThatShutsItselfDownOutlivesItsOwnShutdown) {
    std::weak_ptr<Device> weak;
    std::shared_ptr<ThreadHandle> thread;
    {
        auto device = open_idle(1);
        device->boot();
        weak = device;
        thread = device->scheduler_thread();
    }
    // The device's shutdown removes its own entry and so drops the table's reference. The
    // scheduler closure keeps it alive until the thread ends, and then it expires.
    weak.lock()->stop(); // the kernel's table holds the only reference
    thread->wait();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(kernel->find("device", "1"), nullptr);
}

TEST_F(DeviceRunTest, ThreadsReportExceptionsAndRemoveOnlyTheirOwnEntry) {
    std::mutex mutex;
    std::vector<std::string> reports;
    set_exception_handler([&](std::exception_ptr, std::string_view context) {
        std::lock_guard lock(mutex);
        reports.emplace_back(context);
    });
    auto failing = kernel->threaded([] { throw std::runtime_error("lost"); }, "bad");
    // The exception is reported, and the entry is still removed afterwards.
    failing->wait();
    EXPECT_EQ(kernel->find("thread", "bad"), nullptr);

    std::atomic<bool> release_first{false}, release_second{false};
    auto first = kernel->threaded(
        [&] {
            while (!release_first)
                std::this_thread::sleep_for(1ms);
        },
        "conn");
    // The second "conn" replaces the first in the table, so the first thread's cleanup must leave
    // it alone.
    auto second = kernel->threaded(
        [&] {
            while (!release_second)
                std::this_thread::sleep_for(1ms);
        },
        "conn");
    release_first = true;
    first->wait();
    EXPECT_EQ(kernel->find("thread", "conn"), second);
    release_second = true;
    second->wait();
    EXPECT_EQ(kernel->find("thread", "conn"), nullptr);
    set_exception_handler({});
    EXPECT_EQ(reports, Lines{"Thread bad"});
}

TEST_F(DeviceRunTest, PausedDeviceRunsNoJobsUntilResumed) {
    auto device = open_idle(1);
    std::atomic<int> runs{0};
    std::atomic<bool> pass_over{false};
    // The first run pauses the device from inside its own pass, so once it has returned no
    // pass is under way and none may start.
    auto* paused = device.get();
    // An interval of 0.0 makes the job due on every pass. It captures a raw pointer because a
    // shared_ptr held by a job in the device's own list would keep the device alive through
    // itself.
    device->add_job(
        [&, paused] {
            if (runs.fetch_add(1) == 0)
                paused->pause();
            pass_over = true;
        },
        0.0);
    device->boot();
    ASSERT_TRUE(eventually([&] { return pass_over.load(); }));
    // Nothing to wait for here: the window only gives a wrong scheduler time to run the job.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(runs.load(), 1);
    device->resume();
    // resume wakes the pause loop, so passes and runs start again.
    EXPECT_TRUE(eventually([&] { return runs.load() > 1; }));
}

TEST_F(DeviceRunTest, WaitAllJoinsEveryThread) {
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i)
        kernel->threaded(
            [&] {
                std::this_thread::sleep_for(10ms);
                done.fetch_add(1);
            },
            "short");
    ThreadRegistry::instance().wait_all();
    EXPECT_EQ(done.load(), 4);
    EXPECT_EQ(ThreadRegistry::instance().count(), 0u);
}

TEST_F(DeviceRunTest, DebugDeviceTwiceTracesEachCallTwice) {
    auto folder =
        std::filesystem::path(::testing::TempDir()) / ("debug-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto& trace = DebugTrace::instance();
    trace.close();
    trace.set_folder(folder);
    trace.set_echo(false);
    // Under the fake clock, advancing 2 s and making one manual pass makes the scheduled process
    // run exactly once.
    FakeClock clock;
    kernel->set_clock(clock);
    auto traced = open_idle(2);
    traced->open("module", "Plain");
    // The device was never booted, so the control is added by hand for execute to find.
    traced->control_instance_add("Debug Device",
                                 [&](std::span<const Value>) { traced->enable_debug_trace(); });
    traced->execute("Debug Device");
    traced->execute("Debug Device");
    traced->find_as<Module>("module", "Plain")->schedule();
    traced->execute("Nothing");
    clock.advance(2.0);
    traced->run_pass(clock.now());

    // The file is read before the trace is closed. The folder and echo are then reset to "." and
    // true, which later tests expect.
    std::ifstream in(*trace.file_path());
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    trace.close();
    trace.set_folder(".");
    trace.set_echo(true);
    std::filesystem::remove_all(folder);

    auto count = [&](const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0] + lines[1] + lines[2], "");
    // The second execute runs while the first trace is on: it is traced once.
    EXPECT_EQ(count("Calling idle:2.execute('Debug Device')"), 1);
    EXPECT_EQ(count("Calling idle:2.execute('Nothing')"), 2);
    EXPECT_EQ(count("Calling Module('Plain').process()"), 2);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.rfind("    process returned None after ", 0) == 0;
                            }),
              2);
}

} // namespace
} // namespace vantrel
