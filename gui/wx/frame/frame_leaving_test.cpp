// The questions the main frame asks before a close or New would lose a job being cut or
// changes no file keeps.
#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "platform/geom/path_data.h"

#include <thread>
#include <wx/menu.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path fixture(const char* name) {
    return fs::path(VANTREL_TESTDATA) / name;
}

void send_menu(MainFrame& frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.GetEventHandler()->ProcessEvent(command);
}

class FrameLeavingTest : public GuiFixture {
protected:
    elements::Elemental& design() { return *elements::elements_of(*device); }
    std::size_t element_count() { return design().elems().size(); }
    // A change the user made: one more square.
    void draw_square() {
        auto lock = elements::lock_model();
        design().add_elem(elements::Element::make(geom::parse_path("M0,0 h500 v500 h-500 z")));
    }
    void queue_a_job() {
        if (!spooler_of(*device))
            device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        spooler_of(*device)->job(std::make_shared<FunctionJob>("home", nullptr));
    }
    std::vector<std::string> asked_kinds() {
        std::vector<std::string> kinds;
        for (const auto& question : prompts->asked())
            kinds.push_back(question.kind);
        return kinds;
    }
};

// Every close the user asks for: the close box, Ctrl+W, File > Exit (Ctrl+Q).
struct UserClose {
    const char* how;
    std::function<void(MainFrame&)> close;
};
const UserClose user_closes[] = {
    {"close_box", [](MainFrame& frame) { frame.Close(); }},
    {"ctrl_w", [](MainFrame& frame) { send_menu(frame, CLOSE_ACCELERATOR_ID); }},
    {"exit_or_ctrl_q", [](MainFrame& frame) { send_menu(frame, wxID_EXIT); }},
};

class UserCloseTest : public FrameLeavingTest, public ::testing::WithParamInterface<UserClose> {};

TEST_P(UserCloseTest, ARunningJobIsAskedAboutNoKeepsItAndYesStopsTheDevice) {
    auto& module = open_frame();
    wxWeakRef<MainFrame> frame = module.frame();
    queue_a_job();
    prompts->confirm_answer = false;
    GetParam().close(*frame);
    pump_for(50ms);
    ASSERT_TRUE(frame) << "No keeps the frame";
    EXPECT_EQ(device->state.load(), STATE_ACTIVE);
    EXPECT_EQ(spooler_of(*device)->size(), 1u) << "and the job";
    EXPECT_TRUE(device->find("window", window_names::Vantrel));
    EXPECT_FALSE(kernel->stop_reason());
    ASSERT_EQ(prompts->count("confirm"), 1u);
    EXPECT_EQ(prompts->asked().back().text, "A job is still being cut: stop it and quit?");

    prompts->confirm_answer = true;
    GetParam().close(*frame);
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_EQ(device->state.load(), STATE_TERMINATE);
    EXPECT_EQ(prompts->count("confirm"), 2u);
    // The device cuts the job short saying why.
    EXPECT_EQ(kernel->stop_reason(), "stopped by closing the window");
}

TEST_P(UserCloseTest, UnsavedChangesAreAskedAboutAndSaveWritesThemBeforeTheFrameGoes) {
    auto& module = open_frame();
    wxWeakRef<MainFrame> frame = module.frame();
    ASSERT_TRUE(module.load(fixture("square.svg")));
    EXPECT_FALSE(module.unsaved_changes()) << "read into an empty scene: the file's design";
    draw_square();
    EXPECT_TRUE(module.unsaved_changes());

    prompts->save_answer = SaveChoice::Cancel;
    GetParam().close(*frame);
    pump_for(50ms);
    ASSERT_TRUE(frame) << "Cancel keeps the frame";
    EXPECT_EQ(element_count(), 2u);
    EXPECT_EQ(asked_kinds(), std::vector<std::string>{"changes"});

    // Without a file the design is saved as one first.
    prompts->save_answer = SaveChoice::Save;
    prompts->answer_paths({folder / "kept"});
    GetParam().close(*frame);
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_EQ(asked_kinds(), (std::vector<std::string>{"changes", "changes", "save"}));
    EXPECT_TRUE(fs::exists(folder / "kept.svg"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UserCloseTest, ::testing::ValuesIn(user_closes),
                         [](const auto& info) { return std::string(info.param.how); });

// The program's own closes (the console's `window close`, a device shutdown on its thread)
// come after the user's decision or without one: they never ask.
struct ProgramClose {
    const char* how;
    std::function<void(Device&)> close;
};
const ProgramClose program_closes[] = {
    {"console_window_close", [](Device& device) { device.close("window", window_names::Vantrel); }},
    {"device_shutdown_thread",
     [](Device& device) {
         std::thread scheduler([&device] { device.close("window", window_names::Vantrel); });
         scheduler.join();
     }},
};

class ProgramCloseTest : public FrameLeavingTest,
                         public ::testing::WithParamInterface<ProgramClose> {};

TEST_P(ProgramCloseTest, AsksNothingWhateverItWouldLose) {
    auto& module = open_frame();
    wxWeakRef<MainFrame> frame = module.frame();
    queue_a_job();
    draw_square();
    GetParam().close(*device);
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_TRUE(prompts->asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramCloseTest, ::testing::ValuesIn(program_closes),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(FrameLeavingTest, NewAsksFirstAndSaveAsGivesTheTitleItsPath) {
    auto& module = open_frame();
    draw_square();
    prompts->save_answer = SaveChoice::Cancel;
    module.new_project();
    EXPECT_EQ(element_count(), 1u) << "Cancel keeps the design";

    // A Save As dialog cancelled saves nothing, and New does not go on.
    prompts->save_answer = SaveChoice::Save;
    module.new_project();
    EXPECT_EQ(element_count(), 1u);

    prompts->answer_paths({folder / "first"});
    module.new_project();
    EXPECT_EQ(element_count(), 0u);
    EXPECT_TRUE(fs::exists(folder / "first.svg"));
    EXPECT_FALSE(module.working_file()) << "a new design has no file";
    EXPECT_EQ(utf8(module.frame()->GetTitle()), "Vantrel V3.0");

    draw_square();
    prompts->answer_paths({folder / "second"});
    ASSERT_TRUE(module.save_as());
    EXPECT_EQ(utf8(module.frame()->GetTitle()),
              "Vantrel V3.0 - " + (folder / "second.svg").string());
    EXPECT_FALSE(module.unsaved_changes());

    draw_square();
    prompts->clear();
    prompts->save_answer = SaveChoice::Discard;
    module.new_project();
    EXPECT_EQ(element_count(), 0u);
    EXPECT_EQ(asked_kinds(), std::vector<std::string>{"changes"});
    EXPECT_EQ(prompts->asked().back().text,
              "Save the changes to " + (folder / "second.svg").string() + "?");
    prompts->clear();
    module.new_project();
    EXPECT_TRUE(prompts->asked().empty()) << "an empty design loses nothing";
}

// A property window edits a field in place and announces it with element_property_update: of
// the store's own operation it is a change of the design, of the job window's copy it is not.
TEST_F(FrameLeavingTest, AFieldEditedInAWindowIsAChangeOnlyOfTheDesignsOwnObjects) {
    auto& module = open_frame();
    ASSERT_TRUE(module.load(fixture("square.svg")));
    ASSERT_FALSE(design().ops().empty());
    auto live = design().ops().front();
    auto copy = live->copy();
    device->signal("element_property_update", {Value(copy)});
    pump_for(100ms);
    EXPECT_FALSE(module.unsaved_changes());
    device->signal("element_property_update", {Value(live)});
    EXPECT_TRUE(pump_until([&] { return module.unsaved_changes(); }));
}

// The tree's menu changes an operation in place ("Passes > Add 1 pass.") and asks for a
// rebuild; a rebuild the tree asks for by itself (a node it does not show yet) changes nothing.
TEST_F(FrameLeavingTest, AMenuActionOfTheTreeIsAChangeAndTheTreesOwnRebuildIsNot) {
    auto& module = open_frame();
    ASSERT_TRUE(module.load(fixture("square.svg")));
    TreePanel& tree = *module.frame()->tree();
    ASSERT_TRUE(pump_until([&] {
        return !tree.root()->rebuilding() && !tree.root()->operations_branch().children.empty();
    }));
    tree.request_rebuild();
    EXPECT_FALSE(module.unsaved_changes());
    const MenuTree menu = tree.menu()->create_menu(tree.root()->operations_branch().children[0]);
    const MenuItem* add_pass = find_item(menu, {"Passes", "Add 1 pass."});
    ASSERT_TRUE(add_pass);
    tree.run_menu_action(add_pass->action);
    EXPECT_TRUE(module.unsaved_changes());
}

TEST_F(FrameLeavingTest, ExitIsCtrlQ) {
    auto& module = open_frame();
    auto* exit = module.frame()->GetMenuBar()->FindItem(wxID_EXIT);
    ASSERT_TRUE(exit);
    std::unique_ptr<wxAcceleratorEntry> accelerator(exit->GetAccel());
    ASSERT_TRUE(accelerator);
    EXPECT_EQ(accelerator->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accelerator->GetKeyCode(), 'Q');
}

} // namespace
} // namespace vantrel::gui::testing
