/*
 * GUI tests that drive the main frame's file handling through the fixture's frame, device, scratch
 * folder and scripted prompts. They cover loading, save and save-as, dropping files, the
 * recent-files list and menu, the report for a damaged file, and the project tree. Each test
 * queues its answers with answer_paths or confirm_answer before the call that prompts. It then
 * checks the element count, the files on disk and the prompts recorded by asked().
 */
#include <fstream>

#include <wx/menu.h>

#include "gui/recent_files.h"
#include "gui/wx/testing/gui_fixture.h"
#include "gui/wx/stand_in_scene.h"
#include "gui/wx/text.h"
#include "kernel/elements/elemental.h"

namespace vantrel::gui::testing {
namespace {

namespace fs = std::filesystem;
using FrameFilesTest = GuiFixture;

// An empty name gives the test-data folder itself, which the relative-drop test uses as its
// working folder.
fs::path fixture(const char* name) { return fs::path(VANTREL_TESTDATA) / name; }

// The design's size, taken as the number of elements in the device's elements tree.
std::size_t element_count(Device& device) { return elements::elements_of(device)->elems().size(); }

TEST_F(FrameFilesTest, OurOwnSvgBecomesTheWorkingFileAndSaveWritesItBackWithoutAsking) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // Because no working file is set, the save below has to ask for a path, and it takes the
    // queued one.
    EXPECT_FALSE(frame.working_file()) << "a foreign SVG is not written over";
    fs::path own = folder / "own.svg";
    prompts->answer_paths({own});
    frame.save();
    ASSERT_TRUE(fs::exists(own));
    // new_project empties the design (0 elements), so the count of 1 after reloading comes from
    // the saved file alone.
    frame.new_project();
    EXPECT_EQ(element_count(*device), 0u);
    ASSERT_TRUE(frame.load(own));
    EXPECT_EQ(frame.working_file(), own);
    EXPECT_EQ(element_count(*device), 1u);
    prompts->clear();
    // Deleting the file before saving shows that save writes it again: no prompt is recorded and
    // the file exists afterwards.
    fs::remove(own);
    frame.save();
    EXPECT_TRUE(prompts->asked().empty());
    EXPECT_TRUE(fs::exists(own));
    EXPECT_NE(utf8(frame.frame()->GetTitle()).find(own.string()), std::string::npos);
}

TEST_F(FrameFilesTest, SaveAsAddsSvgAndAsksBeforeReplacingThatFile) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // The answer has no extension: save_as writes design.svg, and because that file did not exist
    // yet it asks no confirmation.
    prompts->answer_paths({folder / "design"});
    frame.save_as();
    EXPECT_TRUE(fs::exists(folder / "design.svg"));
    EXPECT_EQ(prompts->count("confirm"), 0u);

    // The timestamp taken before the refused replace shows that a "no" to the confirmation leaves
    // the file untouched.
    auto before = fs::last_write_time(folder / "design.svg");
    prompts->confirm_answer = false;
    prompts->answer_paths({folder / "design"});
    frame.save_as();
    EXPECT_EQ(prompts->count("confirm"), 1u);
    EXPECT_EQ(fs::last_write_time(folder / "design.svg"), before) << "refused: left as it was";
}

TEST_F(FrameFilesTest, ADropLoadsWhatItCanAndListsTheRestInOneError) {
    auto& frame = open_frame();
    fs::path other = folder / "x.foo";
    // x.foo exists but no loader reads it, and y.bar does not exist at all. Both appear in one
    // message, in drop order, one per line, after the square has loaded.
    std::ofstream(other) << "nothing";
    frame.drop({fixture("square.svg"), other, folder / "y.bar"});
    EXPECT_EQ(element_count(*device), 1u);
    ASSERT_EQ(prompts->count("message"), 1u);
    auto asked = prompts->asked().back();
    EXPECT_EQ(asked.title, "Error encountered");
    EXPECT_EQ(asked.text, "Some files were unrecognized:\n" + other.string() + "\n" +
                              (folder / "y.bar").string());
}

TEST_F(FrameFilesTest, TwoDroppedFilesBothLoadAndTheRecentListHoldsTheirAbsolutePaths) {
    auto& frame = open_frame();
    // The drop passes bare names, so the working folder is switched to the test data and restored
    // straight after. The recent list must still hold absolute paths.
    auto working = fs::current_path();
    fs::current_path(fixture(""));
    frame.drop({"square.svg", "circle.svg"});
    fs::current_path(working);
    EXPECT_EQ(element_count(*device), 2u);
    auto list = read_recent(*device);
    // The most recent comes first: circle.svg was dropped last and heads the list.
    EXPECT_EQ(list, (std::vector<std::string>{absolute_path(fixture("circle.svg")).string(),
                                              absolute_path(fixture("square.svg")).string()}));
    wxMenu* recent = frame.frame()->recent_menu();
    // Two file entries plus "Clear Recent" at position 2; clearing empties both the menu and the
    // stored list.
    ASSERT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_EQ(utf8(recent->FindItemByPosition(2)->GetItemLabelText()), "Clear Recent");
    frame.clear_recent();
    EXPECT_EQ(recent->GetMenuItemCount(), 0u);
    EXPECT_TRUE(read_recent(*device).empty());
}

TEST_F(FrameFilesTest, ADamagedFileIsReportedAndTheDesignStaysAsItWas) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // A loader takes the file but cannot read it, so load returns false, the one square stays and
    // a single message names the file.
    EXPECT_FALSE(frame.load(fixture("damaged.svg")));
    EXPECT_EQ(element_count(*device), 1u);
    ASSERT_EQ(prompts->count("message"), 1u);
    EXPECT_NE(prompts->asked().back().text.find("damaged.svg"), std::string::npos);
}

TEST_F(FrameFilesTest, TheTreeShowsTheLoadedDesign) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    auto labels = frame.frame()->tree()->labels();
    // The tree shows the element's label and, as another row, the absolute path of the loaded
    // file.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Path square"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), absolute_path(fixture("square.svg")).string()),
              labels.end());
}

} // namespace
} // namespace vantrel::gui::testing
