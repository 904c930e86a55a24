/*
 * Tests the kernel against a fresh in-memory store for each test, covering its identity and
 * modules, key bindings and aliases as they pass through boot, save and clear, the signal on
 * binding changes, the booting of stored device groups with its cap of sixteen and the line naming
 * the groups left, stop_run, the parsing of group names as uids, device_add, the translation and
 * run_later hooks, and register_loader. SetUp makes every stored group boot as IdleDevice.
 * TearDown stops and waits for every device, then for every registered thread, so no thread
 * started by a test keeps running after it.
 */
#include "kernel/base/errors.h"
#include "kernel/kernel.h"
#include "kernel/key_defaults.h"
#include "kernel/memory_store.h"
#include "kernel/registry.h"
#include "kernel/state.h"
#include "kernel/testing/idle_device.h"
#include "kernel/thread_registry.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The plotter's stand-in.
using testing::IdleDevice;

// gtest builds a new fixture for each test, so each test starts with an empty store and a kernel
// that has not been booted.
struct KernelFixture : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<Kernel> kernel = Kernel::create(store);

    void SetUp() override {
        // device_boot always opens type "halvorn", so this registration decides the class that
        // every stored group boots as.
        kernel->register_device("halvorn", class_entry<IdleDevice>("IdleDevice"));
    }
    void TearDown() override {
        // Each device is stopped and its scheduler is waited for before wait_all, so that wait_all
        // does not wait on device threads that are still running.
        for (const auto& name : kernel->instance_names("device"))
            if (auto device = kernel->find_as<Device>("device", name)) {
                device->stop();
                device->wait_for_scheduler();
            }
        ThreadRegistry::instance().wait_all();
    }
};

TEST_F(KernelFixture, IdentityAndRegisteredModules) {
    EXPECT_EQ(kernel->str(), "Project");
    EXPECT_EQ(kernel->device_name(), "Vantrel");
    EXPECT_EQ(kernel->device_version(), "3.0");
    // Exactly these two modules, in this order, and no "Elemental", which the kernel leaves to the
    // start-up.
    EXPECT_EQ(kernel->registry().names("module"), (std::vector<std::string>{"Signaler", "Spooler"}));
}

// Without escaping, the "/" in "control+/" would be read as a group separator; "%" is escaped as
// well, so a key that itself contains "%2F" cannot be confused with one that contains a slash.
TEST_F(KernelFixture, KeyNamesWithASlashSurviveTheStore) {
    kernel->boot_keymap();
    kernel->set_binding("control+/", "element *");
    kernel->set_binding("shift+%", "reset");
    kernel->save_keymap_alias();
    EXPECT_TRUE(store->has_entry("keymap/control+%2F"));
    // The table is cleared and booted again so the bindings come only from what the store now
    // holds.
    kernel->clear_keymap();
    kernel->boot_keymap();
    EXPECT_EQ(kernel->binding("control+/"), "element *");
    EXPECT_EQ(kernel->binding("shift+%"), "reset");
}

// The store is empty, so both tables take the defaults in their offered order: 53 bindings from
// "escape" to "control+alt+shift+escape", and 27 aliases.
TEST_F(KernelFixture, FirstRunTakesTheDefaultsInOrderAndStoresThemAtShutdown) {
    kernel->boot_keymap();
    kernel->boot_alias();
    auto keys = kernel->keymap().keys();
    ASSERT_EQ(keys.size(), 53u);
    EXPECT_EQ(keys.front(), "escape");
    EXPECT_EQ(keys.back(), "control+alt+shift+escape");
    EXPECT_EQ(*kernel->binding("control+a"), "element *");
    ASSERT_EQ(kernel->alias().size(), 27u);
    EXPECT_EQ(*kernel->alias_lines("terminal_watch"),
              "window open Terminal;channel save usb;channel save send;channel save recv");

    kernel->save_keymap_alias();
    // The order goes into the separate "keymap_order" group, so "keymap" holds exactly one entry
    // for each binding.
    EXPECT_EQ(store->entries("keymap").size(), 53u);
    EXPECT_EQ(store->entries("alias").size(), 27u);
    EXPECT_EQ(store->read_text("keymap/control+shift+o"), "outline 1mm");
}

// One stored binding replaces every default: after boot the table is {"f2"} alone. default_keymap
// then adds the 53 defaults beside it, which makes 54, so "f2" is not one of the default names.
TEST_F(KernelFixture, AStoredTableReplacesTheDefaultsAndDefaultBringsThemBackBeside) {
    store->write_text("keymap/f2", "home");
    kernel->boot_keymap();
    EXPECT_EQ(kernel->keymap().keys(), (std::vector<std::string>{"f2"}));
    kernel->default_keymap();
    EXPECT_EQ(kernel->keymap().size(), 54u);
    EXPECT_EQ(*kernel->binding("f2"), "home") << "an entry of another name stays";

    kernel->set_binding("f2", "");
    EXPECT_FALSE(kernel->binding("f2").has_value()) << "an empty line removes the binding";
}

// Every window that shows the bindings follows a change made anywhere (the console's bind,
// another key binding window).
TEST_F(KernelFixture, EveryChangeOfTheBindingsIsSignalled) {
    // Counted: boot_keymap, the set, the removal, default_keymap and clear_keymap give five
    // signals; the alias change adds none, so the total stays five.
    std::vector<std::string> codes;
    kernel->set_signal_sink(
        [&codes](const std::string& code, const std::vector<Value>&) { codes.push_back(code); });
    kernel->boot_keymap();
    kernel->set_binding("f2", "home");
    kernel->set_binding("f2", "");
    kernel->default_keymap();
    kernel->clear_keymap();
    kernel->set_alias("zeta", "home");
    EXPECT_EQ(codes, std::vector<std::string>(5, KEYMAP_SIGNAL));
}

TEST_F(KernelFixture, DeviceBootOpensStoredPlotterGroupsOnly) {
    // Group "1" has no autoboot entry, yet it boots below, so a missing autoboot counts as on; its
    // device_name does not change the type it boots as.
    store->write_text("1/device_name", "lhystudios");
    store->write_int("3/autoboot", 0);
    store->write_text("operations/0/type", "op cut");
    store->write_text("keymap/f2", "home");
    // "0", "-1" and "007x" are rejected as uids, and so are "operations" and "keymap", which
    // leaves 1, 3 and 12 in the store's order.
    store->write_int("0/bed_width", 1);   // would write over the kernel's own settings
    store->write_int("-1/bed_width", 1);
    store->write_int("007x/bed_width", 1);
    store->write_int("12/autoboot", 1);

    EXPECT_EQ(kernel->stored_device_uids(), (std::vector<int>{1, 3, 12}));
    // Group 3 has autoboot 0, so only 1 and 12 are opened.
    kernel->device_boot();
    EXPECT_EQ(kernel->instance_names("device"), (std::vector<std::string>{"1", "12"}));
    auto one = kernel->find_as<Device>("device", "1");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->uid(), 1);
    EXPECT_TRUE(dynamic_cast<IdleDevice*>(one.get())) << "boots as the plotter type";
    EXPECT_TRUE(one->scheduler_thread());
}

// Each device runs threads of its own: a settings file with thousands of groups starts a few
// devices and says which groups it left.
TEST_F(KernelFixture, DeviceBootStartsAtMostSixteenAndNamesTheGroupsLeft) {
    // Group 3 has no autoboot, so the sixteen lowest groups with autoboot are 1, 2 and 4 to 17.
    // Groups 18 to 2000 are left, 2000 - 17 = 1983 of them, and uid 3 is not counted among them.
    for (int uid = 1; uid <= 2000; ++uid)
        store->write_int(std::to_string(uid) + "/autoboot", uid == 3 ? 0 : 1);
    ::testing::internal::CaptureStderr();
    kernel->device_boot();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(kernel->instance_names("device").size(), Kernel::max_booted_devices);
    EXPECT_TRUE(kernel->find("device", "17")) << "a group without autoboot takes no place";
    EXPECT_FALSE(kernel->find("device", "18"));
    EXPECT_EQ(said, "At most 16 devices start: the 1983 device groups 18-2000 were left as "
                    "stored.\n");
}

// The store may keep its groups in the order of their names ("1", "10", "100", "2"): the lowest
// numbers start all the same.
TEST_F(KernelFixture, TheLowestNumbersStartAndTheGroupsLeftAreSaidAsRuns) {
    // These are written first, so the store lists them before 16 down to 1. The sixteen lowest, 1
    // to 16, still start.
    for (int uid : {110, 100, 91, 90, 80, 70, 60, 50, 40, 32, 31, 30, 20})
        store->write_int(std::to_string(uid) + "/autoboot", 1);
    for (int uid = 16; uid >= 1; --uid)
        store->write_int(std::to_string(uid) + "/autoboot", 1);
    ::testing::internal::CaptureStderr();
    kernel->device_boot();
    // The thirteen groups left are sorted and merged into runs. Eight runs (20, 30-32, 40, 50, 60,
    // 70, 80, 90-91) cover eleven groups, and the last two, 100 and 110, are counted as "2 more".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "At most 16 devices start: the 13 device groups 20, 30-32, 40, 50, 60, 70, 80, "
              "90-91 and 2 more were left as stored.\n");
    EXPECT_TRUE(kernel->find("device", "16"));
    EXPECT_FALSE(kernel->find("device", "20"));
    // Devices open in the store's order, in which 16 came before 1.
    EXPECT_EQ(kernel->instance_names("device").front(), "16") << "in the store's order";
}

// Ending the run before its jobs are done stops every device, whose shutdowns then end the
// kernel; the first reason given is the one kept for what is said.
TEST_F(KernelFixture, StopRunStopsEveryDeviceAndKeepsTheFirstReason) {
    store->write_int("1/autoboot", 1);
    store->write_int("2/autoboot", 1);
    // boot runs device_boot, which opens the two autoboot groups.
    kernel->boot();
    ASSERT_EQ(kernel->instance_names("device").size(), 2u);
    EXPECT_FALSE(kernel->stop_reason());
    kernel->stop_run("stopped by Ctrl+C");
    // A second reason is ignored; only the first is kept.
    kernel->stop_run("the window was closed");
    // The devices' shutdowns remove them and then end the kernel, so waiting on the kernel's
    // scheduler is enough to see that every device is gone.
    kernel->wait_for_scheduler();
    EXPECT_TRUE(kernel->instance_names("device").empty());
    EXPECT_EQ(kernel->stop_reason(), "stopped by Ctrl+C");
}

// With no device, stop_run stops the kernel itself, which is seen as its scheduler thread
// finishing.
TEST_F(KernelFixture, StopRunWithoutDevicesStopsTheKernel) {
    kernel->boot();
    kernel->stop_run("stopped by Ctrl+C");
    kernel->wait_for_scheduler();
    ASSERT_TRUE(kernel->scheduler_thread());
    EXPECT_TRUE(kernel->scheduler_thread()->finished());
}

TEST(DeviceGroupUid, OnlyPlainPositiveNumbers) {
    EXPECT_EQ(device_group_uid("1"), 1);
    EXPECT_EQ(device_group_uid("42"), 42);
    // Rejected: empty text, zero even when written "00", signs, spaces, and a number too large for
    // an int.
    for (const char* bad : {"", "0", "-1", " 1", "1 ", "+1", "00", "keymap", "9999999999"})
        EXPECT_FALSE(device_group_uid(bad).has_value()) << "'" << bad << "'";
}

TEST_F(KernelFixture, DeviceAddWritesTypeAndAutoboot) {
    kernel->device_add("halvorn", 2);
    // The autoboot value true is kept as text and reads back as the integer 1.
    EXPECT_EQ(store->read_text("2/device_name"), "halvorn");
    EXPECT_EQ(store->read_int("2/autoboot"), 1);
}

// A kernel created without a store has nowhere to write, so no group appears.
TEST_F(KernelFixture, DeviceAddWithoutStoreWritesNothing) {
    auto bare = Kernel::create();
    bare->device_add("halvorn", 1);
    EXPECT_TRUE(bare->stored_device_uids().empty());
}

TEST_F(KernelFixture, HooksDefaultToImmediateAndIdentity) {
    // The default translation returns the text unchanged. get_text_thread_state passes through
    // translate, so once the hook is set, "Idle" comes back as "[Idle]".
    EXPECT_EQ(kernel->translate("Shutdown."), "Shutdown.");
    kernel->set_translation([](std::string_view t) { return "[" + std::string(t) + "]"; });
    EXPECT_EQ(kernel->get_text_thread_state(STATE_IDLE), "[Idle]");

    int ran = 0;
    // The default run_later runs the call at once on the caller's thread. With the manual hook
    // installed, calls wait until drain runs them.
    kernel->run_later([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    ManualRunLater manual;
    kernel->set_run_later(manual.function());
    kernel->run_later([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    manual.drain();
    EXPECT_EQ(ran, 2);
}

TEST_F(KernelFixture, RegisterLoaderNeedsTheKind) {
    // There is no "load" kind yet, so the throw shows that register_loader does not create one.
    // After register_class adds the kind, B is listed after A.
    EXPECT_THROW(kernel->register_loader("X", ClassEntry{}), LookupError);
    kernel->register_class("load", "A", ClassEntry{"A", {}, {}, {}});
    kernel->register_loader("B", ClassEntry{"B", {}, {}, {}});
    EXPECT_EQ(kernel->registry().names("load"), (std::vector<std::string>{"A", "B"}));
}

} // namespace
} // namespace vantrel
