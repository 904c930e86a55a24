/*
 * Drives the main frame's file handling through the GUI fixture: load, save and save-as, drops,
 * the recent list, damaged files, reads begun before the load, and large loads with a progress
 * dialog. Each test opens a frame over the fixture's device. The fixture's prompts give scripted
 * answers to the path and confirm dialogs and record every question, and the tests check that
 * record afterwards. Written files go into the fixture's folder, and ready-made fixtures are read
 * from VANTREL_TESTDATA.
 */
#include "gui/recent_files.h"
#include "gui/wx/frame/scene_panel.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/text.h"
#include "kernel/elements/elemental.h"

#include <chrono>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <thread>
#include <wx/menu.h>
#include <wx/progdlg.h>

namespace vantrel::gui::testing {
namespace {

namespace fs = std::filesystem;
using FrameFilesTest = GuiFixture;

// Called with an empty name it gives the test data folder itself, which the drop test makes the
// working directory.
fs::path fixture(const char* name) {
    return fs::path(VANTREL_TESTDATA) / name;
}

// Counts the elements in the device's store; the tests use it to tell whether a load added,
// replaced or kept elements.
std::size_t element_count(Device& device) {
    return elements::elements_of(device)->elems().size();
}

TEST_F(FrameFilesTest, OurOwnSvgBecomesTheWorkingFileAndSaveWritesItBackWithoutAsking) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // A loaded foreign SVG leaves no working file, so the first save has to ask for a path,
    // answered here with own.svg.
    EXPECT_FALSE(frame.working_file()) << "a foreign SVG is not written over";
    fs::path own = folder / "own.svg";
    prompts->answer_paths({own});
    frame.save();
    ASSERT_TRUE(fs::exists(own));
    frame.new_project();
    EXPECT_EQ(element_count(*device), 0u);
    ASSERT_TRUE(frame.load(own));
    EXPECT_EQ(frame.working_file(), own);
    EXPECT_EQ(element_count(*device), 1u);
    // The questions are cleared and the file is removed, so the second save must recreate own.svg
    // without asking anything, which shows that it writes to the working file.
    prompts->clear();
    fs::remove(own);
    frame.save();
    EXPECT_TRUE(prompts->asked().empty());
    EXPECT_TRUE(fs::exists(own));
    EXPECT_NE(utf8(frame.frame()->GetTitle()).find(own.string()), std::string::npos);
}

// A read begun before the frame opened gives the load what the load would have read itself;
// one begun with other settings, or of another file, is not taken.
TEST_F(FrameFilesTest, AReadBegunEarlyGivesWhatTheLoadWouldRead) {
    auto& frame = open_frame();
    // Sized in pixels, so that the ppi setting changes the size read.
    const fs::path square = folder / "pixels.svg";
    std::ofstream(square) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100px\" "
                             "height=\"100px\"><rect x=\"10\" y=\"10\" width=\"50\" "
                             "height=\"50\" fill=\"none\" stroke=\"#0000ff\"/></svg>";
    // Begins a read of `begun` with svg_ppi at ppi_then, then sets svg_ppi back to 48 before
    // loading the square. The load's settings are always 48, and only the early read's settings
    // differ.
    const auto box_of_load = [&](const fs::path& begun, double ppi_then) {
        frame.new_project();
        kernel->set_attr("svg_ppi", Value(ppi_then));
        auto early = MainFrameModule::begin_read(*device, begun);
        kernel->set_attr("svg_ppi", Value(48.0));
        EXPECT_TRUE(frame.load(square, std::move(early)));
        return elements::elements_of(*device)->get_bounds();
    };
    frame.new_project();
    kernel->set_attr("svg_ppi", Value(48.0));
    ASSERT_TRUE(frame.load(square));
    // The box of a load with no early read; every case must give this box, whether the early read
    // was taken or the file was read again.
    const auto expected = elements::elements_of(*device)->get_bounds();
    ASSERT_TRUE(expected);
    struct Case {
        const char* name;
        fs::path begun;
        double ppi_then;
    };
    for (const Case& c :
         {Case{"the same file and settings", square, 48.0}, Case{"another ppi then", square, 96.0},
          Case{"another file", fixture("circle.svg"), 48.0}}) {
        SCOPED_TRACE(c.name);
        const auto box = box_of_load(c.begun, c.ppi_then);
        ASSERT_TRUE(box);
        EXPECT_EQ(*box, *expected);
        // One element each time: an early read that is refused adds nothing beside the fresh read.
        EXPECT_EQ(element_count(*device), 1u);
    }
}

// Until the read's thread has ended (begin_read on the kernel, as the program's start does).
void wait_for_reads(Device& kernel) {
    // Polls up to 1000 times at 5 ms, about five seconds, until no thread named design_read is
    // left among the kernel's thread instances.
    for (int i = 0; i < 1000; ++i) {
        const auto threads = kernel.instance_names("thread");
        if (std::find(threads.begin(), threads.end(), "design_read") == threads.end())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // FAIL ends only this helper; the calling test goes on with the failure recorded.
    FAIL() << "the early read did not end";
}

// Writes count unfilled squares, 5 by 5, spaced 10 units apart along x. Rewriting the file with
// another count shows which version a load read.
std::string rects(int count) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" "
                      "viewBox=\"0 0 100 100\">";
    for (int i = 0; i < count; ++i)
        svg += fmt::format("<rect x=\"{}\" y=\"10\" width=\"5\" height=\"5\" fill=\"none\" "
                           "stroke=\"#0000ff\"/>",
                           10 * i);
    return svg + "</svg>";
}

// The read begun at the program's start, before the operations are loaded and the device is up,
// is taken by the load whenever what it read from is what the load would read from: the file
// and the settings the loaders read (the ppi, the bed, the memory limit). The classification
// it was prepared for may differ: the commit classifies into the operations live then. Whether
// it was taken shows by the file, which gains a second part once the early read has ended.
TEST_F(FrameFilesTest, AnEarlyReadIsTakenWhenItsFileAndSettingsAreTheLoads) {
    auto& frame = open_frame();
    const fs::path design = folder / "parts.svg";
    auto store = elements::elements_of(*device);
    struct Case {
        const char* name;
        bool same_file;
        const char* setting; // changed while the early read ran, then set back
        Value then;
        std::size_t operations_then;
        bool taken;
    };
    // Each case gives whether the same file is read, the setting changed while the read ran and
    // its value then, how many operations existed then, and whether the load should take the read.
    const std::vector<Case> cases = {
        {"the same file and settings", true, nullptr, Value(), 1, true},
        {"no operation loaded yet", true, nullptr, Value(), 0, true},
        {"three operations then", true, nullptr, Value(), 3, true},
        {"another ppi then", true, "svg_ppi", Value(48.0), 1, false},
        {"another bed width then", true, "bed_width", Value(std::int64_t{200}), 1, false},
        {"another memory limit then", true, "load_memory_limit", Value(std::int64_t{64}), 1, false},
        {"another file", false, nullptr, Value(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.new_project();
        // The early read sees one square, and the file is rewritten with two before the load, so a
        // taken read yields one element and a fresh read two.
        std::ofstream(design) << rects(1);
        {
            auto lock = elements::lock_model();
            store->clear_operations();
            for (std::size_t i = 0; i < c.operations_then; ++i)
                store->add_op(elements::LaserOperation::make({{"operation", Value("Cut")}}));
        }
        Value kept;
        if (c.setting) {
            auto value = kernel->get_attr(c.setting);
            // The setting exists only once some read has declared it; the first case's read does,
            // so the order of the cases matters.
            ASSERT_TRUE(value) << "declared by the first case's read";
            kept = *value;
            kernel->set_attr(c.setting, c.then);
        }
        auto early =
            MainFrameModule::begin_read(*kernel, c.same_file ? design : fixture("circle.svg"));
        // The read must have ended before the setting is restored and the file rewritten, or it
        // could see the later state.
        wait_for_reads(*kernel);
        if (c.setting)
            kernel->set_attr(c.setting, kept);
        // The operations are reset before the load; the checks below expect one operation holding
        // every element, whatever operations existed when the read began.
        store->load_default();
        std::ofstream(design) << rects(2);
        ASSERT_TRUE(frame.load(design, std::move(early)));
        EXPECT_EQ(element_count(*device), c.taken ? 1u : 2u);
        // Every part is cut, whatever the read was prepared for.
        auto lock = elements::lock_model();
        ASSERT_EQ(store->count_op(), 1u);
        EXPECT_EQ(store->get_op(0)->children.size(), element_count(*device));
    }
}

// What the loader says while an early read runs (here: a picture it leaves out) reaches the
// device that loads, once, whether the read was taken or read again.
TEST_F(FrameFilesTest, WhatAnEarlyReadSaysReachesTheLoadingDevice) {
    auto& frame = open_frame();
    const fs::path design = folder / "picture.svg";
    std::ofstream(design) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                             "height=\"100mm\"><image href=\"missing.png\" width=\"10\" "
                             "height=\"10\"/><rect width=\"5\" height=\"5\" fill=\"none\" "
                             "stroke=\"#0000ff\"/></svg>";
    // Declares svg_ppi with a default of 96 and keeps its current value, so it can be restored
    // after each pass.
    const Value ppi = kernel->setting(ValueType::Real, "svg_ppi", Value(96.0));
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "read again");
        frame.new_project();
        CaptureWatcher lines;
        // Captures the load messages; the watcher is removed by the same key after the load, so
        // the next pass starts with a fresh capture.
        device->add_watcher("load", lines.watcher());
        auto early = MainFrameModule::begin_read(*kernel, design);
        wait_for_reads(*kernel);
        if (!taken)
            kernel->set_attr("svg_ppi", Value(ppi.as_real() / 2));
        ASSERT_TRUE(frame.load(design, std::move(early)));
        device->remove_watcher("load", WatcherKey{&lines, "capture"});
        kernel->set_attr("svg_ppi", ppi);
        const auto said = lines.lines();
        // Exactly one line: the early read's message about the missing picture is neither lost nor
        // repeated by the second read.
        ASSERT_EQ(said.size(), 1u) << fmt::format("{}", fmt::join(said, "\n"));
        EXPECT_NE(said.front().find("missing.png"), std::string::npos);
    }
}

TEST_F(FrameFilesTest, SaveAsAddsSvgAndAsksBeforeReplacingThatFile) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // The path is given without an extension; save_as adds .svg and asks nothing, because no such
    // file exists yet.
    prompts->answer_paths({folder / "design"});
    frame.save_as();
    EXPECT_TRUE(fs::exists(folder / "design.svg"));
    EXPECT_EQ(prompts->count("confirm"), 0u);

    // A second save_as to the same name must ask for confirmation; refused, it leaves the file's
    // write time unchanged.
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
    auto working = fs::current_path();
    // The drop gets relative names, so the test data folder is the working directory only during
    // the drop and is restored straight after.
    fs::current_path(fixture(""));
    frame.drop({"square.svg", "circle.svg"});
    fs::current_path(working);
    EXPECT_EQ(element_count(*device), 2u);
    auto list = read_recent(*device);
    // The list holds absolute paths with the newest first, and circle.svg was dropped second.
    EXPECT_EQ(list, (std::vector<std::string>{absolute_path(fixture("circle.svg")).string(),
                                              absolute_path(fixture("square.svg")).string()}));
    wxMenu* recent = frame.frame()->recent_menu();
    // Two file entries plus the Clear Recent item at position 2.
    ASSERT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_EQ(utf8(recent->FindItemByPosition(2)->GetItemLabelText()), "Clear Recent");
    frame.clear_recent();
    EXPECT_EQ(recent->GetMenuItemCount(), 0u);
    EXPECT_TRUE(read_recent(*device).empty());
}

TEST_F(FrameFilesTest, ADamagedFileIsReportedAndTheDesignStaysAsItWas) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    // The failed load returns false and reports once, naming the file; the square stays loaded.
    EXPECT_FALSE(frame.load(fixture("damaged.svg")));
    EXPECT_EQ(element_count(*device), 1u);
    ASSERT_EQ(prompts->count("message"), 1u);
    EXPECT_NE(prompts->asked().back().text.find("damaged.svg"), std::string::npos);
}

TEST_F(FrameFilesTest, TheTreeShowsTheLoadedDesign) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    auto labels = frame.frame()->tree()->labels();
    // The tree shows both the element's name and the file's absolute path.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "square"), labels.end());
    EXPECT_NE(
        std::find(labels.begin(), labels.end(), absolute_path(fixture("square.svg")).string()),
        labels.end());
}

} // namespace
} // namespace vantrel::gui::testing

namespace vantrel::gui::testing {
namespace {

// 50,000 small paths, about 5 MB.
fs::path large_design(const fs::path& folder) {
    // 250 paths to a row, 12 units apart, and rows 10 apart give 200 rows. The last square reaches
    // 2996,1996 inside the 3000 by 2000 viewBox, and each path has its own id.
    fs::path path = folder / "large.svg";
    std::ofstream out(path);
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 3000 2000">)"
        << "\n";
    for (int i = 0; i < 50000; ++i)
        out << "<path d=\"M" << (i % 250) * 12 << "," << (i / 250) * 10
            << " l8,0 l0,6 l-8,0 z\" fill=\"none\" stroke=\"#ff0000\" id=\"p" << i << "\"/>\n";
    out << "</svg>\n";
    return path;
}

wxWindow* progress_dialog() {
    // The first shown generic progress dialog among the top-level windows, or null when none is
    // shown.
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() &&
            window->GetClassInfo()->IsKindOf(wxCLASSINFO(wxGenericProgressDialog)))
            return window;
    return nullptr;
}

using LargeFileTest = GuiFixture;

TEST_F(LargeFileTest, ShowsProgressAndTheFrameAnswersWhileItLoads) {
    auto& frame = open_frame();
    fs::path path = large_design(folder);
    // Pumps events so the frame is fully up before the load starts.
    pump_for(std::chrono::milliseconds(100));
    bool answered_with_progress = false;
    // A scene paint while the progress dialog is up shows that the event loop ran during the load.
    frame.frame()->scene()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        answered_with_progress = answered_with_progress || progress_dialog() != nullptr;
        event.Skip();
    });
    frame.frame()->scene()->Refresh();
    ASSERT_TRUE(frame.load(path));
    EXPECT_TRUE(answered_with_progress);
    EXPECT_EQ(element_count(*device), 50000u);
}

TEST_F(LargeFileTest, CancelLeavesTheDesignAsItWas) {
    auto& frame = open_frame();
    ASSERT_TRUE(frame.load(fixture("square.svg")));
    fs::path path = large_design(folder);
    pump_for(std::chrono::milliseconds(100));
    // At the first paint with the progress dialog up, its Cancel button is pressed by sending the
    // button event straight to it.
    frame.frame()->scene()->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        event.Skip();
        if (wxWindow* dialog = progress_dialog()) {
            wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
            press.SetEventObject(dialog->FindWindow(wxID_CANCEL));
            dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(press);
        }
    });
    frame.frame()->scene()->Refresh();
    // The cancelled load returns false, keeps the square and says cancelled in the status bar.
    EXPECT_FALSE(frame.load(path));
    EXPECT_EQ(element_count(*device), 1u);
    EXPECT_NE(utf8(frame.frame()->GetStatusBar()->GetStatusText(0)).find("cancelled"),
              std::string::npos);
}

} // namespace
} // namespace vantrel::gui::testing
