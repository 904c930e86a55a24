/*
 * Drives the frame's named controls through the device's execute command, using a GUI fixture
 * whose prompts answer from queued texts and paths and record every question asked. Each test
 * opens the frame first, so that the controls exist. It then checks the element store, tree,
 * spooler, scene view or recorded prompts for the effect.
 */
#include "gui/wx/frame/main_frame_controls.h"
#include "gui/wx/frame/scene_panel.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/testing/in_chinese.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/text.h"
#include "kernel/spooler.h"

#include <gmock/gmock.h>

namespace vantrel::gui::testing {
namespace {

using FrameControlsTest = GuiFixture;

TEST_F(FrameControlsTest, ThePathControlAddsABluePathThatTheTreeShowsInAnOperation) {
    auto& frame = open_frame();
    auto store = elements::elements_of(*device);
    store->clear_operations();
    // The one queued answer is the path data typed into the Path Entry prompt: a line from the
    // origin to 1000,1000.
    prompts->answer_texts({"M0,0 L1000,1000"});
    device->execute("Path");
    ASSERT_EQ(store->elems().size(), 1u);
    auto& tree = *frame.frame()->tree();
    // The tree catches up through the event loop, so events are pumped until the element branch
    // shows the one new element.
    ASSERT_TRUE(pump_until([&] { return tree.root()->elements_branch().children.size() == 1; }));
    ASSERT_EQ(tree.root()->operations_branch().children.size(), 1u);
    const Node& op = *tree.root()->operations_branch().children[0];
    EXPECT_EQ(op.children.size(), 1u);
    // The operation's only child is the path, and the tree draws its text in pure blue.
    EXPECT_EQ(tree.GetItemTextColour(wxTreeItemId(op.children[0]->item)), wxColour(0, 0, 255));
    EXPECT_EQ(prompts->asked().back().title, "Path Entry");
}

TEST_F(FrameControlsTest, DialogMistakesAreAnsweredAndChangeNothing) {
    open_frame();
    auto store = elements::elements_of(*device);
    // Answers are taken in order. The first two go to the two Transform runs (a do-nothing matrix,
    // then broken syntax), the third goes to Path, and the last two go to the two FPS runs.
    prompts->answer_texts({"scale(1)", "rotate(", "M0,0 Q", "-5", "fast"});
    device->execute("Transform");
    device->execute("Transform");
    device->execute("Path");
    EXPECT_TRUE(store->elems().empty());
    std::vector<std::string> messages;
    for (const auto& asked : prompts->asked())
        if (asked.kind == "message")
            messages.push_back(asked.title + ": " + asked.text);
    // Only these three errors raise messages; the refused FPS answers add none of their own.
    EXPECT_THAT(messages,
                ::testing::ElementsAre("Non-Useful Matrix.: The entered command does nothing.",
                                       "Transform Entry: Invalid transform.",
                                       "Path Entry: Invalid path data."));
    // Neither the negative rate nor the non-numeric one is taken, so fps stays at 1 after both
    // runs.
    device->execute("FPS");
    EXPECT_EQ(device->get_attr("fps")->as_int(), 1);
    device->execute("FPS");
    EXPECT_EQ(device->get_attr("fps")->as_int(), 1);
}

TEST_F(FrameControlsTest, AnEgvFileNameWithALineBreakNeverReachesTheConsole) {
    open_frame();
    // The chosen file name holds a newline. The import refuses it with one message instead of
    // passing it on, which is why no Console module may exist afterwards.
    prompts->answer_paths({folder / "x\nshutdown.egv"});
    device->execute("egv import");
    ASSERT_EQ(prompts->count("message"), 1u);
    EXPECT_NE(prompts->asked().back().text.find("line break"), std::string::npos);
    EXPECT_FALSE(device->find("module", "Console"));
}

TEST_F(FrameControlsTest, UnderChineseEveryDialogOfTheControlsIsInChinese) {
    open_frame();
    InChinese chinese(*kernel, *prompts);
    ASSERT_TRUE(chinese.switched());
    prompts->answer_texts({"scale(1)", "rotate(", "M0,0 Q"});
    for (const char* control :
         {"Transform", "Transform", "Path", "Flip", "FPS", "Speedcode-Gear-Force"})
        device->execute(control);
    device->set_attr("scale_x", Value(0.0));
    device->execute("RotaryView");
    prompts->answer_paths({folder / "x\nshutdown.egv"});
    device->execute("egv import");
    device->execute("egv export");
    auto asked = prompts->asked();
    // Thirteen questions in all. The three bad entries give a prompt and a message each (six), the
    // zero scale gives one, and the line-break import gives two, leaving four for Flip, FPS, the
    // forced gear and the export.
    ASSERT_EQ(asked.size(), 13u);
    for (const auto& question : asked) {
        // Every question's title must be translated; texts are checked only for text prompts and
        // messages.
        EXPECT_TRUE(holds_chinese(question.title)) << question.kind << ": " << question.title;
        // An open or save dialog's text is its file pattern.
        if (question.kind == "text" || question.kind == "message") {
            EXPECT_TRUE(holds_chinese(question.text)) << question.title << ": " << question.text;
        }
    }
}

TEST_F(FrameControlsTest, TheTestJobsGoToTheSpoolerAsOneJobEach) {
    open_frame();
    // The spooler is registered and opened here so that the test jobs have a queue to land in.
    device->register_module("Spooler", class_entry<Spooler>("Spooler"));
    device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    auto spooler = spooler_of(*device);
    ASSERT_TRUE(spooler);
    device->execute("Home and Dot");
    device->execute("Jog Transition Test");
    auto queued = spooler->snapshot();
    // Two controls give two queued jobs, in the order run, each named after the control that made
    // it.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->job_name(), "Home and Dot");
    EXPECT_EQ(queued[1]->job_name(), "Jog Transition Test");
}

TEST_F(FrameControlsTest, RotaryViewTwiceLeavesTheViewAsItWasAndAZeroScaleIsRefused) {
    auto& frame = open_frame();
    Scene& scene = frame.frame()->scene()->scene();
    // With scale_x 2 and scale_y 1, the rotary view halves the view matrix's a. Running it again
    // restores both a and the translation e.
    device->set_attr("scale_x", Value(2.0));
    device->set_attr("scale_y", Value(1.0));
    const geom::Matrix before = scene.view().matrix();
    device->execute("RotaryView");
    EXPECT_NEAR(scene.view().matrix().a, before.a / 2, 1e-12);
    device->execute("RotaryView");
    EXPECT_NEAR(scene.view().matrix().a, before.a, 1e-12);
    EXPECT_NEAR(scene.view().matrix().e, before.e, 1e-9);
    device->set_attr("scale_x", Value(0.0));
    // A zero x scale is refused with one message, and the view keeps the matrix that the second
    // run restored.
    device->execute("RotaryView");
    EXPECT_EQ(scene.view().matrix(), before);
    EXPECT_EQ(prompts->count("message"), 1u);
}

} // namespace
} // namespace vantrel::gui::testing
