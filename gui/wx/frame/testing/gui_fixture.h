#pragma once
// What the GUI tests share: a kernel with an in-memory store, the element store, the SVG
// loader and saver, a do-nothing device "1", the GUI module with scripted prompts and the
// build's catalogues, and a pump that runs the toolkit's queue until a condition holds.
#include "gui/testing/scripted_prompts.h"
#include "gui/wx/frame/gui_startup.h"
#include "gui/wx/frame/main_frame.h"
#include "io/svg_format.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "kernel/memory_store.h"
#include "kernel/testing/idle_device.h"
#include "kernel/thread_registry.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <wx/app.h>
#include <wx/utils.h>

namespace vantrel::gui::testing {

// Runs the toolkit's queue until `done` holds or the time is up; returns `done()`.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}
inline void pump_for(std::chrono::milliseconds time) {
    pump_until([] { return false; }, time);
}

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart runs of the same test by other builds at the same time.
        // A case of a table is named "Test/case": one folder, not a folder in a folder that
        // the tear-down would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder =
            std::filesystem::temp_directory_path() / fmt::format("gui-{}-{}", ::getpid(), name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        before_start();
        kernel->register_device("halvorn", class_entry<vantrel::testing::IdleDevice>("IdleDevice"));
        elements::register_elemental(*kernel);
        kernel->open("module", "Signaler");
        kernel->open("module", "Elemental");
        io::register_svg_loader(*kernel);
        io::register_svg_writer(*kernel);
        GuiOptions options;
        options.prompts = prompts;
        options.locale_prefixes = {VANTREL_LOCALE_DIR};
        register_gui(*kernel, options);
        kernel->open("module", GuiModule::registry_name);
        kernel->boot();
        if (kernel->stored_device_uids().empty())
            kernel->device_add("halvorn", 1);
        kernel->device_boot();
        device = kernel->find_as<Device>("device", "1");
        ASSERT_TRUE(device);
    }
    // Settings a test wants in the store before anything reads them.
    virtual void before_start() {}

    MainFrameModule& open_frame() {
        frame_module = std::dynamic_pointer_cast<MainFrameModule>(
            device->open("window", MainFrameModule::registry_name));
        return *frame_module;
    }

    void TearDown() override {
        if (frame_module && frame_module->frame())
            frame_module->frame()->Close(true);
        frame_module.reset();
        if (device) {
            device->stop();
            device->wait_for_scheduler();
        }
        kernel->stop();
        pump_until([this] {
            return !kernel->scheduler_thread() || kernel->scheduler_thread()->finished();
        });
        kernel->wait_for_scheduler();
        pump_for(std::chrono::milliseconds(20));
        ThreadRegistry::instance().wait_all();
        std::filesystem::remove_all(folder);
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<Kernel> kernel = Kernel::create(store);
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    std::shared_ptr<Device> device;
    std::shared_ptr<MainFrameModule> frame_module;
    std::filesystem::path folder;
};

} // namespace vantrel::gui::testing
