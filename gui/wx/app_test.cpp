/*
 * Tests the application's behaviour on a GuiFixture. These cover when run_later runs, and that an
 * exception from an event handler or from a scheduler job leaves exactly one crash log and one
 * dialog while everything else keeps running. They also cover switching language and Delete
 * Settings. InFolder moves the working folder into the test's folder for the length of a test, and
 * crash_logs_in counts the logs that land there.
 */
#include "gui/crash_log.h"
#include "gui/wx/app.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "kernel/job.h"

#include <fstream>
#include <stdexcept>
#include <thread>
#include <wx/frame.h>
#include <wx/thread.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;
using AppTest = GuiFixture;

// Crash logs go to the working folder; the test's own folder for the length of the test.
struct InFolder {
    // current_path is saved before the switch, and the destructor puts it back even when an
    // assertion ends the test early.
    explicit InFolder(const std::filesystem::path& folder)
        : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before); }
    std::filesystem::path before;
};

int crash_logs_in(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().rfind("Vantrel-", 0) == 0;
    return count;
}

TEST_F(AppTest, RunLaterRunsAtOnceOnTheGuiThreadAndLaterFromOthers) {
    bool ran_here = false;
    // Called on the GUI thread, run_later runs the function before it returns.
    kernel->run_later([&] { ran_here = true; });
    EXPECT_TRUE(ran_here);

    std::atomic<bool> ran_there{false};
    std::atomic<bool> on_gui_thread{false};
    // The thread is joined before any pumping, so its posted call cannot have run yet when
    // ran_there is first checked.
    std::thread([&] {
        kernel->run_later([&] {
            on_gui_thread = wxIsMainThread();
            ran_there = true;
        });
    }).join();
    EXPECT_FALSE(ran_there) << "a post from another thread never runs before the loop does";
    ASSERT_TRUE(pump_until([&] { return ran_there.load(); }));
    EXPECT_TRUE(on_gui_thread);
}

TEST_F(AppTest, AHandlerThatThrowsIsLoggedShownAndTheLoopGoesOn) {
    InFolder in_folder(folder);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "thrower");
    frame->Bind(wxEVT_COMMAND_BUTTON_CLICKED,
                [](wxCommandEvent&) { throw std::domain_error("division by zero"); });
    // QueueEvent only posts the event, so the throwing handler runs while pump_until processes the
    // queue.
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_COMMAND_BUTTON_CLICKED));
    bool shown = pump_until([&] { return prompts->count("message") == 1; });
    frame->Destroy();
    bool alive = false;
    // run_later still runs at once after the handler threw, which shows the loop is still working.
    kernel->run_later([&] { alive = true; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompts->asked()[0].title, crash_dialog_title);
    EXPECT_NE(prompts->asked()[0].text.find("division by zero"), std::string::npos);
    EXPECT_EQ(crash_logs_in(folder), 1);
    EXPECT_TRUE(alive);
}

TEST_F(AppTest, AJobThatThrowsOnTheSchedulerGivesOneLogAndOneDialogAndOthersRun) {
    InFolder in_folder(folder);
    std::atomic<int> others{0};
    device->add_job([] { throw std::domain_error("division by zero"); }, 0.01, 1);
    device->add_job([&] { ++others; }, 0.01, 5);
    // The test waits for one dialog and for the second job to have run five times, so the throwing
    // job does not stop the others.
    bool shown = pump_until([&] { return prompts->count("message") == 1 && others == 5; });
    ASSERT_TRUE(shown);
    // Pumping 50 ms more gives a second dialog or log time to appear, and the counts must stay at
    // one.
    pump_for(50ms);
    EXPECT_EQ(prompts->count("message"), 1u);
    EXPECT_EQ(crash_logs_in(folder), 1);
}

TEST_F(AppTest, SwitchingToChineseWarnsOnceStoresTheIndexAndTranslates) {
    auto module = gui_module(*kernel);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->translate_list(), std::vector<std::string>{"zh"});
    EXPECT_EQ(module->translate_active("zh"), "Chinese");
    EXPECT_EQ(prompts->count("message"), 1u);
    // Choosing "zh" stores index 1 in the kernel's "language" attribute.
    EXPECT_EQ(kernel->get_attr("language"), Value(std::int64_t{1}));
    EXPECT_EQ(utf8(tr("File")), "\u6587\u4ef6");
    // A number is also taken as an index, and choosing the active language again shows no new
    // warning.
    EXPECT_EQ(module->translate_active("1"), "Chinese");
    EXPECT_EQ(prompts->count("message"), 1u) << "the same language again shows nothing";
    // An unknown code and an index out of range both fail and leave the stored index at 1.
    EXPECT_EQ(module->translate_active("xx"), "Failed.");
    EXPECT_EQ(module->translate_active("7"), "Failed.");
    EXPECT_EQ(kernel->get_attr("language"), Value(std::int64_t{1}));
    EXPECT_EQ(kernel->language_functions().translate_active("0"), "English")
        << "the console switches through the kernel";
    EXPECT_EQ(utf8(tr("File")), "File");
}

TEST_F(AppTest, DeleteSettingsEmptiesTheStoreAndStopsTheKernel) {
    // The flush writes the kernel's settings so that the store is known to hold something before
    // Delete Settings runs.
    kernel->flush();
    ASSERT_FALSE(store->entries("").empty() && store->groups("").empty());
    kernel->execute("Delete Settings");
    EXPECT_TRUE(store->entries("").empty());
    EXPECT_FALSE(kernel->store());
    // The state reads TERMINATE only until the kernel's own shutdown ends, which resumes it;
    // what lasts is that its loop ends, and that the shutdown writes nothing back.
    auto loop = kernel->scheduler_thread();
    ASSERT_TRUE(loop);
    // Once the scheduler's loop has finished, the kernel's own shutdown has run, and the store
    // must still be empty.
    EXPECT_TRUE(pump_until([&] { return loop->finished(); }));
    EXPECT_TRUE(store->entries("").empty());
}

} // namespace
} // namespace vantrel::gui::testing
