/*
 * Drives the job window on a device fixture. SetUp makes sure a Spooler module exists and builds a
 * Cut operation that holds one square path. with_operations passes the main frame and a Value as
 * the opening arguments, and entries reads the operation list back as UTF-8. The tests cover the
 * two-press flow into the spooler window, the menus' first checks and a menu event reaching the
 * device, the message shown for a job that would cut nothing, and the refusal of an argument that
 * is no operation.
 */
#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/job_window.h"
#include "gui/wx/windows/spooler_window.h"
#include "kernel/spooler.h"
#include "platform/geom/path_data.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;
namespace names = window_names;

class JobWindowTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The spooler is opened only when it is absent, so a fixture that already has one keeps
        // it.
        if (!spooler_of(*device))
            device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        operation = elements::LaserOperation::make({{"operation", Value("Cut")}});
        // A closed 1000-unit square, which gives the operation one shape to cut or to report as
        // left out.
        operation->children = {elements::Element::make(geom::parse_path("M0,0 h1000 v1000 z"))};
    }
    OpenArgs with_operations(Value operations) {
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(open_frame().frame()));
        args.positional.emplace_back(std::move(operations));
        return args;
    }
    std::vector<std::string> entries(JobWindow& window) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < window.entry_list()->GetCount(); ++i)
            out.push_back(utf8(window.entry_list()->GetString(i)));
        return out;
    }
    elements::OperationPtr operation;
};

TEST_F(JobWindowTest, PreparesThenSpoolsOpensTheSpoolerAndCloses) {
    auto window = std::dynamic_pointer_cast<JobWindow>(
        device->open("window", names::JobInfo, with_operations(Value::list({Value(operation)}))));
    ASSERT_TRUE(window);
    // A trailing beep entry appears without anything having been added.
    EXPECT_EQ(entries(*window), (std::vector<std::string>{operation->text(), "beep"}));
    EXPECT_EQ(utf8(window->job_button()->GetLabel()), "Execute Commands");
    EXPECT_EQ(window->job_button()->GetBackgroundColour(), wxColour(255, 255, 102));
    // The first press only prepares the job: the label and colour switch, yet the spooler is still
    // empty.
    window->press();
    EXPECT_EQ(utf8(window->job_button()->GetLabel()), "Start Job");
    EXPECT_EQ(window->job_button()->GetBackgroundColour(), wxColour(102, 255, 102));
    EXPECT_TRUE(spooler_of(*device)->snapshot().empty());
    // A weak ref is taken because the frame is destroyed after the second press while the window
    // object lives on; pump_until waits for that destruction.
    wxWeakRef<ToolFrame> frame = window->frame();
    window->press();
    // Two spooled items: the operation and the beep.
    EXPECT_EQ(spooler_of(*device)->snapshot().size(), 2u);
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_FALSE(device->find("window", names::JobInfo));
    auto spooler = device->find_as<SpoolerWindow>("window", names::JobSpooler);
    ASSERT_TRUE(spooler);
    EXPECT_TRUE(pump_until([&] { return spooler->list()->GetItemCount() == 2; }));
    EXPECT_EQ(utf8(spooler->list()->GetItemText(1, 1)), "beep");
    spooler->remove_row(1);
    EXPECT_EQ(spooler->list()->GetItemCount(), 1);
    spooler->clear_all();
    EXPECT_EQ(spooler->list()->GetItemCount(), 0);
    // A second clear_all on an already empty list must still leave the spooler empty.
    spooler->clear_all();
    EXPECT_TRUE(spooler_of(*device)->snapshot().empty());
}

// The menus mark what the device holds, its declared default where it holds nothing, and a
// menu choice goes to the device.
TEST_F(JobWindowTest, TheMenusMarkTheDeviceOptions) {
    // With autohome true, Home After must be checked and a trailing home entry added, while the
    // options left unset show their declared defaults.
    device->set_attr("autohome", Value(true));
    auto window = std::dynamic_pointer_cast<JobWindow>(
        device->open("window", names::JobInfo, with_operations(Value(operation))));
    ASSERT_TRUE(window);
    wxMenuBar* bar = window->frame()->GetMenuBar();
    const auto checked = [bar](const char* menu, const char* item) {
        const int id = bar->FindMenuItem(menu, item);
        return id != wxNOT_FOUND && bar->IsChecked(id);
    };
    EXPECT_FALSE(checked("Automatic", "Home Before"));
    EXPECT_TRUE(checked("Automatic", "Home After"));
    EXPECT_TRUE(checked("Automatic", "Beep After"));
    EXPECT_TRUE(checked("Settings", "Rapid Between"));
    EXPECT_TRUE(checked("Settings", "Jog Standard"));
    EXPECT_FALSE(checked("Settings", "Jog Finish"));
    EXPECT_EQ(entries(*window), (std::vector<std::string>{operation->text(), "beep", "home"}));

    // A synthetic menu event sent through the frame's handler takes the same path as a click. It
    // sets the device attribute to 2 and leaves only Jog Finish checked.
    wxCommandEvent finish(wxEVT_MENU, bar->FindMenuItem("Settings", "Jog Finish"));
    window->frame()->GetEventHandler()->ProcessEvent(finish);
    EXPECT_EQ(device->get_attr("opt_jog_mode"), Value(std::int64_t{2}));
    EXPECT_FALSE(checked("Settings", "Jog Standard"));
    EXPECT_TRUE(checked("Settings", "Jog Finish"));
    window->frame()->Close();
}

// The window says what the console says of a job that would cut nothing, then spools it as
// the console does; a job that cuts says nothing.
TEST_F(JobWindowTest, AJobThatWouldCutNothingSaysWhyBeforeItIsSpooled) {
    // With output off, the operation drops out of the list, leaving only the beep, and the job is
    // reported as cutting nothing.
    operation->output = false;
    auto window = std::dynamic_pointer_cast<JobWindow>(
        device->open("window", names::JobInfo, with_operations(Value::list({Value(operation)}))));
    ASSERT_TRUE(window);
    EXPECT_EQ(entries(*window), (std::vector<std::string>{"beep"}));
    const auto answer = window->job().nothing_to_cut();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "Nothing to cut: every operation that holds shapes is disabled (1 shape "
                       "left out); enable one for output to cut them.");
    wxWeakRef<ToolFrame> frame = window->frame();
    window->press();
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    // Exactly one message prompt is raised, and its title and text match nothing_to_cut; the beep
    // is still spooled.
    ASSERT_EQ(prompts->asked().size(), 1u);
    EXPECT_EQ(prompts->asked()[0].kind, "message");
    EXPECT_EQ(prompts->asked()[0].title, "Nothing to cut");
    EXPECT_EQ(prompts->asked()[0].text, *answer);
    EXPECT_EQ(spooler_of(*device)->snapshot().size(), 1u) << "the beep";
    spooler_of(*device)->clear_queue();

    operation->output = true;
    // A black fill makes the shape count as cut, so this job raises no new prompt and two presses
    // spool both items.
    operation->children[0]->fill = geom::Color::from_rgb(0, 0, 0);
    auto cutting = std::dynamic_pointer_cast<JobWindow>(
        device->open("window", names::JobInfo, with_operations(Value::list({Value(operation)}))));
    ASSERT_TRUE(cutting);
    EXPECT_FALSE(cutting->job().nothing_to_cut()) << "a filled shape is cut";
    cutting->press();
    cutting->press();
    EXPECT_EQ(prompts->asked().size(), 1u);
    EXPECT_EQ(spooler_of(*device)->snapshot().size(), 2u);
}

TEST_F(JobWindowTest, AWordWhereOperationsAreNeededIsRefusedAndNothingStaysOpen) {
    OpenArgs args;
    // A string in the operations slot is no operation, so opening throws. An empty OpenArgs throws
    // as well.
    args.positional.emplace_back(std::shared_ptr<Object>());
    args.positional.emplace_back(std::string("foo"));
    EXPECT_THROW(device->open("window", names::JobInfo, args), WindowArgumentError);
    EXPECT_THROW(device->open("window", names::JobInfo, OpenArgs{}), WindowArgumentError);
    EXPECT_FALSE(device->find("window", names::JobInfo));
    // Pumping events after the failed opens checks that no frame labelled Job was left on screen.
    pump_for(50ms);
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_NE(utf8(top->GetLabel()), "Job");
}

} // namespace
} // namespace vantrel::gui::testing
