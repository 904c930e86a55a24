/*
 * Checks the main frame as a whole: its title, menus, ribbon, status bar and size on opening, and
 * stored settings corrected at start. It also covers the hide-grid toggle and the status lines
 * that follow controller, queue and job-progress signals, along with their Chinese texts. Finally
 * it checks what closing the frame does to its device. Each test opens the frame through the GUI
 * fixture and pumps the event loop wherever the frame reacts to signals.
 */
#include "devices/link/connection_states.h"
#include "devices/link/line_progress.h"
#include "gui/render/draw_mode.h"
#include "gui/window_names.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/testing/in_chinese.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/text.h"
#include "kernel/state.h"

#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/statusbr.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;
using MainFrameTest = GuiFixture;

// Collects the menu bar's top-level labels in order; GetMenuLabelText gives them without mnemonic
// markers.
std::vector<std::string> menu_titles(wxMenuBar& bar) {
    std::vector<std::string> titles;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        titles.push_back(utf8(bar.GetMenuLabelText(i)));
    return titles;
}

TEST_F(MainFrameTest, OpensWithTitleRibbonMenusAndStatus) {
    auto& module = open_frame();
    MainFrame* frame = module.frame();
    ASSERT_TRUE(frame);
    // The title is the version alone, with no file name, since nothing has been loaded or saved
    // yet.
    EXPECT_EQ(utf8(frame->GetTitle()), "Vantrel V3.0");
    EXPECT_EQ(menu_titles(*frame->GetMenuBar()),
              (std::vector<std::string>{"File", "View", "Tools", "Help", "Languages"}));
    auto* ribbon = dynamic_cast<wxRibbonBar*>(frame->FindWindow("ribbon"));
    ASSERT_TRUE(ribbon);
    ASSERT_EQ(ribbon->GetPageCount(), 2u);
    EXPECT_EQ(utf8(ribbon->GetPage(0)->GetLabel()), "Home");
    EXPECT_EQ(utf8(ribbon->GetPage(1)->GetLabel()), "Position");
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 3);
    EXPECT_EQ(utf8(frame->GetStatusBar()->GetStatusText(0)), "Status");
    auto* save = frame->GetMenuBar()->FindItem(wxID_SAVE);
    ASSERT_TRUE(save);
    // GetAccel hands back a new entry that the caller must delete, hence the unique_ptr. Save must
    // be bound to Ctrl+S.
    std::unique_ptr<wxAcceleratorEntry> accelerator(save->GetAccel());
    ASSERT_TRUE(accelerator);
    EXPECT_EQ(accelerator->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accelerator->GetKeyCode(), 'S');
    // The frame opens at 1200 by 600 under the fixture's settings.
    EXPECT_EQ(frame->GetSize(), wxSize(1200, 600));
}

class SmallWindowTest : public GuiFixture {
    // Writes settings under the 1/ keys before the frame starts, so that it reads them at opening:
    // a size below the frame's floor, an fps of 0 and a draw mode with the tree bit.
    void before_start() override {
        store->write_int("1/window_width", 200);
        store->write_int("1/window_height", 100);
        store->write_int("1/fps", 0);
        store->write_int("1/draw_mode", DRAW_MODE_TREE);
        store->write_text("1/device_name", "halvorn");
        store->write_int("1/autoboot", 1);
    }
};

TEST_F(SmallWindowTest, StoredSizesAreRaisedFpsZeroBecomesSixtyAndTheTreeMayHide) {
    auto& module = open_frame();
    // Both stored dimensions are raised, to 300 by 300, and fps 0 is read as 60.
    EXPECT_EQ(module.frame()->GetSize(), wxSize(300, 300));
    EXPECT_EQ(device->get_attr("fps"), Value(std::int64_t{60}));
    EXPECT_FALSE(module.frame()->tree()->IsShown());
}

TEST_F(MainFrameTest, HideGridFlipsItsBitBothWaysAndIsStored) {
    auto& module = open_frame();
    wxMenuBar* bar = module.frame()->GetMenuBar();
    module.toggle_draw_mode(DRAW_MODE_GRID);
    // Hiding the grid sets draw mode 4 and checks the menu item. A second toggle clears both, and
    // the third is written to the store once the device flushes.
    EXPECT_EQ(device->get_attr("draw_mode"), Value(std::int64_t{4}));
    EXPECT_TRUE(bar->IsChecked(ID_HIDE_GRID));
    module.toggle_draw_mode(DRAW_MODE_GRID);
    EXPECT_EQ(device->get_attr("draw_mode"), Value(std::int64_t{0}));
    EXPECT_FALSE(bar->IsChecked(ID_HIDE_GRID));
    module.toggle_draw_mode(DRAW_MODE_GRID);
    device->flush();
    EXPECT_EQ(store->read_int("1/draw_mode"), 4);
}

TEST_F(MainFrameTest, TheSameControllerStateTwiceUpdatesTheStatusOnce) {
    auto& module = open_frame();
    int before = module.status_updates();
    device->signal("pipe;thread", {Value(std::int64_t{1})});
    ASSERT_TRUE(pump_until([&] { return module.status_updates() == before + 1; }));
    device->signal("pipe;thread", {Value(std::int64_t{1})});
    // Gives a second update time to show if the repeated state caused one; the count must not
    // move.
    pump_for(150ms);
    EXPECT_EQ(module.status_updates(), before + 1);
    EXPECT_EQ(utf8(module.frame()->GetStatusBar()->GetStatusText(1)).rfind("Controller: ", 0), 0u);
}

TEST_F(MainFrameTest, TheStatusBarShowsTheJobsProgressBesideTheControllerWhileItRuns) {
    auto& module = open_frame();
    wxStatusBar* bar = module.frame()->GetStatusBar();
    device->signal("pipe;thread", {Value(std::int64_t{STATE_BUSY})});
    link::JobFigures f;
    f.sent = 1200;
    f.total = 4800;
    f.total_final = true;
    f.rate = 960;
    f.seconds_left = 3.75;
    f.running = true;
    device->signal(link::PROGRESS_SIGNAL, link::progress_values(f));
    // 1200 of 4800 bytes is 25%, and 3.75 seconds left shows as 0:04. The progress is appended
    // after the controller text in field 1, behind a middle dot.
    const std::string line = " \u00b7 Sent 1200 of 4800 bytes (25%), 0:04 left";
    EXPECT_TRUE(pump_until([&] { return utf8(bar->GetStatusText(1)).ends_with(line); }))
        << utf8(bar->GetStatusText(1));
    EXPECT_EQ(utf8(bar->GetStatusText(1)).rfind("Controller: ", 0), 0u);
    // Once the job stops with everything sent, field 1 drops the progress part and keeps only the
    // controller state.
    f.sent = f.total;
    f.running = false;
    device->signal(link::PROGRESS_SIGNAL, link::progress_values(f));
    EXPECT_TRUE(pump_until([&] {
        return utf8(bar->GetStatusText(1)).find("Sent") == std::string::npos;
    })) << utf8(bar->GetStatusText(1));
    EXPECT_EQ(utf8(bar->GetStatusText(1)).rfind("Controller: ", 0), 0u);
}

TEST_F(MainFrameTest, UnderChineseTheStatusBarShowsTheStatesInChinese) {
    auto& module = open_frame();
    InChinese chinese(*kernel, *prompts);
    ASSERT_TRUE(chinese.switched());
    // Field 1 shows the controller's state and field 2 the queue's, each with its translated
    // label.
    device->signal("pipe;thread", {Value(std::int64_t{STATE_INITIALIZE})});
    device->signal("spooler;thread", {Value(std::int64_t{STATE_IDLE})});
    wxStatusBar* bar = module.frame()->GetStatusBar();
    EXPECT_TRUE(pump_until([&] {
        return utf8(bar->GetStatusText(1)) == "\u63a7\u5236\u5668\uff1a\u672a\u542f\u52a8" &&
               utf8(bar->GetStatusText(2)) == "\u961f\u5217\uff1a\u7a7a\u95f2";
    })) << utf8(bar->GetStatusText(1))
        << " | " << utf8(bar->GetStatusText(2));
    // Every text the status bar can show for a state, the kernel's and the connection's,
    // has its catalogue entry.
    for (int state = STATE_UNKNOWN; state <= STATE_TERMINATE; ++state) {
        // States without a status text give no value and are skipped.
        if (auto text = state_text(state)) {
            EXPECT_TRUE(holds_chinese(kernel->translate(*text))) << *text;
        }
    }
    // Connection states are named through a translator callback, which here is the kernel's
    // catalogue.
    for (const auto& state : link::connection_state_table())
        EXPECT_TRUE(holds_chinese(link::get_name_for_status(state.code, [this](
                                                                            std::string_view text) {
            return kernel->translate(text);
        }))) << state.message;
}

TEST_F(MainFrameTest, ClosingTheFrameStopsItsDeviceAndStoresItsSize) {
    auto& module = open_frame();
    module.frame()->SetSize(900, 700);
    // Gives the resize time to be handled before the close, so that the stored size is the one set
    // here.
    pump_for(50ms);
    wxWeakRef<MainFrame> frame = module.frame();
    frame->Close();
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    // Closing ends the device, stores the last size as window attributes and removes the frame's
    // window registration.
    EXPECT_EQ(device->state.load(), STATE_TERMINATE);
    EXPECT_EQ(device->get_attr("window_width"), Value(std::int64_t{900}));
    EXPECT_EQ(device->get_attr("window_height"), Value(std::int64_t{700}));
    EXPECT_FALSE(device->find("window", MainFrameModule::registry_name));
}

// While open, the module is the device's gui attribute and the tree root is its root attribute.
// Closing must clear both and remove every control the frame added, leaving the control list as it
// was before opening.
TEST_F(MainFrameTest, TheFrameIsTheDevicesGuiWhileOpenAndTakesItsControlsAlongWhenItCloses) {
    const auto before = device->instance_names("control");
    auto& module = open_frame();
    EXPECT_EQ(device->get_attr("gui")->object_as<MainFrameModule>().get(), &module);
    EXPECT_EQ(device->get_attr("root")->object_as<RootNode>().get(),
              module.frame()->tree()->root());
    const auto open = device->instance_names("control");
    for (const char* name : {"RotaryView", "Clear Laserpath", "Transform", "egv import"})
        EXPECT_NE(std::find(open.begin(), open.end(), name), open.end()) << name;
    wxWeakRef<MainFrame> frame = module.frame();
    frame->Close();
    ASSERT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_EQ(device->instance_names("control"), before);
    EXPECT_TRUE(device->get_attr("gui")->is_none());
    EXPECT_TRUE(device->get_attr("root")->is_none());
}

// A window name that the build has no entry for is reported in status field 0.
TEST_F(MainFrameTest, AWindowThisBuildLacksIsSaidInTheStatusBar) {
    auto& module = open_frame();
    module.open_window("NoSuchWindow", false);
    EXPECT_EQ(utf8(module.frame()->GetStatusBar()->GetStatusText(0)),
              "Window 'NoSuchWindow' not found.");
}

} // namespace
} // namespace vantrel::gui::testing
