/*
 * Tests the device's instance tables, its class registry, controls, child devices, signals, jobs
 * and thread states. Each test gets a fresh root device on which SetUp registers two modules
 * ("Recorder" and "Failing"), one window class and one child-device kind. Recorder appends each
 * lifecycle call to the fixture's shared log, so a test can compare the exact order of initialize,
 * restore, close and finalize. Child devices are opened through open_toy: the uid becomes both the
 * "uid" keyword and the instance name, and an optional settings store is passed as "config".
 */
#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/memory_store.h"
#include "kernel/testing/idle_device.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Log = std::vector<std::string>;

// A module that records its lifecycle into a shared log.
class Recorder : public Module, public Restorable, public Closable {
public:
    explicit Recorder(Log& log)
        : log_(log) {}
    // Notes whether the device already lists this module; the open test expects "unseen", which
    // shows initialize runs before the instance is added.
    void initialize(Channel& channel) override {
        Device* d = device();
        log_.push_back("initialize " + name() +
                       (d && d->find("module", name()) ? " seen" : " unseen"));
    }
    // Logs the channel's name, not the module's, so "finalize close" in the close test names the
    // channel passed in; "unseen" there shows the instance is already removed when finalize runs.
    void finalize(Channel& channel) override {
        Device* d = device();
        log_.push_back("finalize " + channel.name() +
                       (d && d->find("module", name()) ? " seen" : " unseen"));
    }
    // Logs the first positional argument, or -1 when there is none; reopening with {2} logs
    // "restore 2".
    void restore(const OpenArgs& args) override {
        log_.push_back("restore " + std::to_string(args.arg<int>(0).value_or(-1)));
    }
    // The close test expects "seen" here, so close runs while the instance is still listed.
    void close() override {
        log_.push_back(std::string("close ") +
                       (device()->find("module", name()) ? "seen" : "unseen"));
    }

private:
    Log& log_;
};

// Its initialize always throws ValueError; the test checks that the failed open still calls
// finalize and leaves nothing listed.
class FailingAttach : public Module {
public:
    explicit FailingAttach(Log& log)
        : log_(log) {}
    void initialize(Channel&) override { throw ValueError("no port"); }
    void finalize(Channel&) override { log_.push_back("finalize after failed attach"); }

private:
    Log& log_;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = std::make_shared<Device>();
        // Registration order is kept: the registry test expects the module names in the order
        // Recorder, Failing, and then the names added later.
        kernel->register_module("Recorder", entry<Recorder>("Recorder"));
        kernel->register_module("Failing", entry<FailingAttach>("FailingAttach"));
        kernel->register_class("window", "X", entry<Recorder>("XWindow"));
        kernel->register_device("toy", class_entry<testing::IdleDevice>("IdleDevice"));
    }
    // The factory makes a T that shares the fixture's log; the third member is the registration
    // hook, which the registry test fills in and which is left empty here.
    template <class T> ClassEntry entry(std::string class_name) {
        return ClassEntry{std::move(class_name),
                          [this](Device&, const OpenArgs&) { return std::make_shared<T>(log); },
                          {},
                          {}};
    }
    // An idle device named "toy".
    std::shared_ptr<testing::IdleDevice> open_toy(int uid,
                                                  std::shared_ptr<SettingsStore> store = nullptr) {
        OpenArgs args;
        args.keywords.set("uid", uid);
        args.keywords.set("config", store);
        // A device opened by this name that is not an IdleDevice casts to null, and then no name
        // is set.
        auto toy = std::dynamic_pointer_cast<testing::IdleDevice>(
            kernel->device_instance_open("toy", std::to_string(uid), std::move(args)));
        if (toy)
            toy->set_device_name("toy");
        return toy;
    }

    Log log;
    std::shared_ptr<Device> kernel;
};

// Opening through use when the instance exists returns the same object and calls restore with the
// new arguments instead of a second initialize.
TEST_F(DeviceTest, OpeningTwiceGivesTheSameInstanceAndRestoresIt) {
    OpenArgs first, second;
    first.positional.push_back(1);
    second.positional.push_back(2);
    auto a = kernel->open("module", "Recorder", first);
    auto b = kernel->use("module", "Recorder", second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(log, (Log{"initialize Recorder unseen", "restore 2"}));
    EXPECT_EQ(std::static_pointer_cast<Module>(a)->device(), kernel.get());
}

TEST_F(DeviceTest, InstanceNames) {
    struct Row {
        const char* name;
        OpenOptions options;
        const char* stored;
    };
    // The stored name is the given instance name, or the registry name when none is given, with
    // ":" and the sub appended when there is one; sub "2" without a name gives "X:2".
    const Row rows[] = {
        {"default is the registry name", {}, "X"},
        {"sub appended", {std::nullopt, "2"}, "X:2"},
        {"instance name given", {"Second", std::nullopt}, "Second"},
        {"instance name and sub", {"Second", "3"}, "Second:3"},
    };
    for (const auto& row : rows) {
        auto object = kernel->open("window", "X", {}, row.options);
        EXPECT_EQ(kernel->find("window", row.stored), object) << row.name;
    }
    // The names come back in the order the instances were opened.
    EXPECT_EQ(kernel->instance_names("window"),
              (std::vector<std::string>{"X", "X:2", "Second", "Second:3"}));
}

// Both an unknown kind and an unknown name throw LookupError, and no instance kind table is
// created by the failed open.
TEST_F(DeviceTest, UnregisteredKindOrNameThrowsAndAddsNothing) {
    EXPECT_THROW(kernel->open("gadget", "Recorder"), LookupError);
    EXPECT_THROW(kernel->open("module", "Nothing"), LookupError);
    EXPECT_TRUE(kernel->instance_kinds().empty());
}

// Even though initialize threw, finalize is still called to undo the attach, and find gives null
// afterwards.
TEST_F(DeviceTest, FailedAttachAddsNothingAndUndoesTheAttach) {
    EXPECT_THROW(kernel->open("module", "Failing"), ValueError);
    EXPECT_EQ(kernel->find("module", "Failing"), nullptr);
    EXPECT_EQ(log, Log{"finalize after failed attach"});
}

// The log shows the order: the module's own close while it is still listed, then removal, then
// finalize on the "close" channel. A second close of an absent name adds nothing.
TEST_F(DeviceTest, CloseCallsOwnCloseThenRemovesThenFinalizes) {
    auto module = std::static_pointer_cast<Module>(kernel->open("module", "Recorder"));
    kernel->close("module", "Recorder");
    kernel->close("module", "Recorder"); // absent: nothing
    EXPECT_EQ(log, (Log{"initialize Recorder unseen", "close seen", "finalize close unseen"}));
    EXPECT_EQ(module->state.load(), STATE_END);
    EXPECT_EQ(module->device(), nullptr);
    EXPECT_TRUE(kernel->has_instance_kind("module")); // an emptied kind keeps its table
}

// add and remove touch only the table, so the log stays empty; remove returns the removed object,
// or null once it is gone.
TEST_F(DeviceTest, AddAndRemoveMakeNoLifecycleCalls) {
    auto object = std::make_shared<Recorder>(log);
    kernel->add("module", "loose", object);
    EXPECT_EQ(kernel->find_as<Recorder>("module", "loose"), object);
    EXPECT_EQ(kernel->remove("module", "loose"), object);
    EXPECT_EQ(kernel->remove("module", "loose"), nullptr);
    EXPECT_TRUE(log.empty());
}

// Replacing "A" keeps its place after Recorder and Failing. The first entry's hook ran once, with
// the root, and a registration made through the child writes into the root's registry.
TEST_F(DeviceTest, RegistryKeepsPositionOnReplaceAndRunsTheHookOnceWithTheRegisteringDevice) {
    std::vector<Device*> hooked;
    ClassEntry hooked_entry{"Hooked", {}, [&](Device& d) { hooked.push_back(&d); }, {}};
    kernel->register_module("A", hooked_entry);
    kernel->register_module("B", entry<Recorder>("B"));
    auto child = open_toy(1);
    child->register_module("A", entry<Recorder>("A2")); // a child registers on the root
    EXPECT_EQ(hooked, std::vector<Device*>{kernel.get()});
    auto names = kernel->registry().names("module");
    EXPECT_EQ(names, (std::vector<std::string>{"Recorder", "Failing", "A", "B"}));
    EXPECT_EQ(kernel->registry().find("module", "A")->class_name, "A2");
    EXPECT_FALSE(child->registry().names("module").empty()); // the root's registry
}

// An unknown control name is ignored without throwing; once Probe is removed, its name counts as
// unknown too.
TEST_F(DeviceTest, ControlsRunByNameAndUnknownNamesDoNothing) {
    std::vector<Value> got;
    kernel->control_instance_add(
        "Probe", [&](std::span<const Value> args) { got.assign(args.begin(), args.end()); });
    const Value args[] = {1, "two"};
    kernel->execute("Probe", args);
    kernel->execute("Nothing", args);
    EXPECT_EQ(got, (std::vector<Value>{1, "two"}));
    kernel->control_instance_remove("Probe");
    got.clear();
    kernel->execute("Probe", args);
    EXPECT_TRUE(got.empty());
}

// The stored quit of 1 does not count: the child reports quit as false. Its settings path is its
// uid as text, and it is listed under "device" by that uid.
TEST_F(DeviceTest, ChildDeviceTextFormsRootAndQuitSetting) {
    auto store = std::make_shared<MemoryStore>();
    store->write_int("1/quit", 1);
    auto child = open_toy(1, store);
    ASSERT_TRUE(child);
    EXPECT_EQ(kernel->str(), "Project");
    EXPECT_EQ(child->str(), "toy:1");
    EXPECT_EQ(&child->device_root(), kernel.get());
    EXPECT_FALSE(child->is_root());
    EXPECT_TRUE(kernel->is_root());
    EXPECT_EQ(kernel->find("device", "1"), child);
    EXPECT_EQ(child->settings_path(), std::optional<std::string>("1"));
    EXPECT_EQ(child->get_attr("quit"), std::optional<Value>(false)); // false whatever was stored
}

// Signals from the child reach the root's sink with "1;" in front; signals from the root arrive
// unchanged. After detach, the child's signals reach its watcher as "Suspended Signal" lines, and
// the sink gets nothing more.
TEST_F(DeviceTest, SignalsArePrefixedByTheChildAndSuspendedAfterDetach) {
    std::vector<std::pair<std::string, std::vector<Value>>> delivered;
    kernel->set_signal_sink([&](const std::string& code, const std::vector<Value>& values) {
        delivered.emplace_back(code, values);
    });
    auto child = open_toy(1);
    child->signal("spooler;queue", {2});
    kernel->signal("refresh");
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].first, "1;spooler;queue");
    EXPECT_EQ(delivered[0].second, std::vector<Value>{2});
    EXPECT_EQ(delivered[1].first, "refresh");

    CaptureWatcher capture;
    child->add_watcher("close", capture.watcher());
    child->detach(*kernel, child->channel("close"));
    child->signal("x", {1});
    child->signal("y", {"a", 2.5});
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Suspended Signal: x for (1,)",
                                                         "Suspended Signal: y for ('a', 2.5)"}));
    EXPECT_EQ(delivered.size(), 2u);
}

// The module is built on the real clock before it knows its device; attaching puts it on the
// device's clock, or it would never come due here.
TEST_F(DeviceTest, ModulesScheduleThemselvesOnTheirDevice) {
    FakeClock clock;
    // Set before the open, so the module is attached while this clock is in place.
    kernel->set_clock(clock);
    auto module = std::static_pointer_cast<Module>(kernel->open("module", "Recorder"));
    int runs = 0;
    module->process = [&] { ++runs; };
    module->schedule();
    // A second schedule adds no second job.
    module->schedule();
    EXPECT_EQ(kernel->jobs().size(), 1u);
    auto job = kernel->add_job([&] { runs += 10; }, 0.5, 1);
    // After one pass at 1.0 s, the module's process (+1) and this job (+10) have each run once,
    // giving 11, and this job is gone from the table while the module's job stays until
    // unschedule.
    clock.advance(1.0);
    kernel->run_pass(clock.now());
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(kernel->jobs().contains(*job));
    module->unschedule();
    EXPECT_EQ(kernel->jobs().size(), 0u);
    Recorder unattached(log);
    unattached.schedule(); // no device: nothing
}

// An unknown thread name gives STATE_UNKNOWN, and the text for a state number with no name is
// empty.
TEST_F(DeviceTest, ThreadStatesByName) {
    auto handle = std::make_shared<ThreadHandle>("worker");
    kernel->thread_instance_add("worker", handle);
    EXPECT_EQ(kernel->get_state("worker"), STATE_INITIALIZE);
    EXPECT_EQ(kernel->get_state("absent"), STATE_UNKNOWN);
    EXPECT_EQ(kernel->get_text_thread_state(STATE_END), "Finished");
    EXPECT_EQ(kernel->get_text_thread_state(8), "");
}

} // namespace
} // namespace vantrel
