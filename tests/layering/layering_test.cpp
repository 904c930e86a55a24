/*
 * Runs the layering check on the real tree against docs/layering.md, and on small trees written to
 * temporary folders. The small trees pin down each rule: the fake table's cases check how reach,
 * test reach, testing folders, "*" rooms, third-party headers and dot paths are judged. The GUI
 * cases check what the real table allows. Each fake tree holds one source with one quoted include,
 * so one case produces at most one violation.
 */
#include "tests/layering/layering.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::layering {
namespace {

namespace fs = std::filesystem;

// A missing file gives empty text, which parse_rooms rejects as having no rooms.
std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Formats the violations as "file:line: "include" reason" lines, so a failing expectation shows
// every offending include.
std::string listing(const std::vector<Violation>& violations) {
    std::string out;
    for (const auto& v : violations)
        out += v.file + ":" + std::to_string(v.line) + ": \"" + v.include + "\" " + v.reason + "\n";
    return out;
}

// VANTREL_LAYERING_TOP points the check at another checkout (an older commit, say) with this
// tree's table.
TEST(Layering, EveryTrackedSourceKeepsToItsRoom) {
    // An empty variable counts as unset. The table is always read from this tree, even when
    // another checkout is checked.
    const char* other = std::getenv("VANTREL_LAYERING_TOP");
    const fs::path top = other && *other ? other : VANTREL_SOURCE_DIR;
    const Rooms rooms = parse_rooms(read(fs::path(VANTREL_SOURCE_DIR) / "docs/layering.md"));
    const auto files = tracked_sources(top);
    // Makes a run that found almost no sources fail, instead of passing with nothing judged.
    ASSERT_GT(files.size(), 100u);
    const auto violations = check(top, files, rooms);
    EXPECT_TRUE(violations.empty()) << listing(violations);
}

// A small tree with the real shape: the element store under planning, two device rooms beside
// each other, a kernel and its base below; the store's tests plan what they stored.
constexpr const char* fake_table = R"(
| room | may use | its tests also use |
|---|---|---|
| `kernel/base/` | | |
| `kernel/` | `kernel/base/` | |
| `kernel/elements/` | `kernel/` | `planning/` |
| `planning/` | `kernel/elements/` | |
| `devices/plotter/` | `planning/` | |
| `devices/laser/` | `planning/` | |
| `app/` | `*` | |
)";

struct FakeCase {
    const char* name;
    const char* file;
    const char* include;
    bool allowed;
};

class TreeTest : public ::testing::Test {
protected:
    // mkdtemp fills in the X's inside the pattern itself, so the pattern then names a fresh
    // folder. TearDown removes that folder after each case.
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-layering-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top = pattern;
    }
    void TearDown() override { fs::remove_all(top); }
    // Creates the parent folders first, so any nested path can be written directly.
    void write(const std::string& file, const std::string& text) {
        fs::create_directories((top / file).parent_path());
        std::ofstream(top / file) << text;
    }
    fs::path top;
};

class FakeTree : public TreeTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(FakeTree, JudgesOneInclude) {
    const auto& row = GetParam();
    write(row.file,
          std::string("// a source\n#include <vector>\n#include \"") + row.include + "\"\n");
    const auto violations = check(top, {row.file}, parse_rooms(fake_table));
    if (row.allowed) {
        EXPECT_TRUE(violations.empty()) << listing(violations);
    } else {
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0].line, 3);
        EXPECT_EQ(violations[0].include, row.include);
    }
}

// Traces against the fake table. kernel/a.cpp reaches only kernel/ and kernel/base/, so
// kernel/elements/ is refused even though its path starts with kernel/. kernel/a_test.cpp has no
// tests list, so planning/ stays out of reach. kernel/elements/testing/store.h counts as a test,
// so it gets its room's test reach, which includes planning/. gtest/ starts no room, so it is not
// judged.
INSTANTIATE_TEST_SUITE_P(
    Includes, FakeTree,
    ::testing::Values(
        FakeCase{"OwnRoom", "planning/a.cpp", "planning/b.h", true},
        FakeCase{"RoomBelow", "planning/a.cpp", "kernel/elements/op.h", true},
        FakeCase{"RoomBelowTheRoomBelow", "planning/a.cpp", "kernel/base/value.h", true},
        FakeCase{"UpwardFromTheStore", "kernel/elements/op.cpp", "planning/plot.h", false},
        FakeCase{"UpwardFromAHeader", "kernel/elements/op.h", "planning/plot.h", false},
        FakeCase{"SiblingDevice", "devices/laser/board.cpp", "devices/plotter/controller.h", false},
        FakeCase{"NestedRoomIsNotItsParent", "kernel/a.cpp", "kernel/elements/op.h", false},
        FakeCase{"TestUsesATestingFolderBelow", "planning/a_test.cpp",
                 "kernel/elements/testing/store.h", true},
        FakeCase{"TestingHeaderUsesOneBelow", "planning/testing/fixture.h",
                 "kernel/testing/capture.h", true},
        FakeCase{"ProductionUsesATestingFolder", "planning/a.cpp",
                 "kernel/elements/testing/store.h", false},
        FakeCase{"TestIsStillLayered", "kernel/a_test.cpp", "planning/testing/fixture.h", false},
        FakeCase{"TestUsesWhatItsTestsMay", "kernel/elements/a_test.cpp", "planning/plot.h", true},
        FakeCase{"TestingHeaderUsesWhatItsTestsMay", "kernel/elements/testing/store.h",
                 "planning/testing/fixture.h", true},
        FakeCase{"WhatItsTestsMayIsFollowedThrough", "kernel/elements/a_test.cpp",
                 "kernel/base/value.h", true},
        FakeCase{"ProductionMayNotUseWhatItsTestsMay", "kernel/elements/op.cpp", "planning/plot.h",
                 false},
        FakeCase{"TestsReachNoFurtherThanTheirList", "kernel/elements/a_test.cpp",
                 "devices/laser/board.h", false},
        FakeCase{"ThirdPartyHeader", "kernel/elements/a.cpp", "gtest/gtest.h", true},
        FakeCase{"DotsAreResolved", "planning/a.cpp", "kernel/../devices/plotter/x.h", false},
        FakeCase{"TheAppUsesEverything", "app/main.cpp", "devices/laser/board.h", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The GUI's floors as the real table draws them: each case one include of a source in a fake
// tree, judged against docs/layering.md.
struct FloorCase {
    const char* name;
    const char* file;
    const char* include;
    bool allowed;
};

class GuiFloors : public TreeTest, public ::testing::WithParamInterface<FloorCase> {};

// These cases follow whatever docs/layering.md currently says. Only the violation count and the
// include are checked, not the line.
TEST_P(GuiFloors, JudgeOneInclude) {
    const auto& row = GetParam();
    // The source is written to the temporary tree, but the table is read from the source tree.
    write(row.file, std::string("#include \"") + row.include + "\"\n");
    const Rooms rooms = parse_rooms(read(fs::path(VANTREL_SOURCE_DIR) / "docs/layering.md"));
    const auto violations = check(top, {row.file}, rooms);
    if (row.allowed) {
        EXPECT_TRUE(violations.empty()) << listing(violations);
    } else {
        ASSERT_EQ(violations.size(), 1u) << listing(violations);
        EXPECT_EQ(violations[0].include, row.include);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealTable, GuiFloors,
    ::testing::Values(
        FloorCase{"SceneIncludesItsWidgets", "gui/scene/scene.cpp",
                  "gui/scene/widgets/scene_widgets.h", false},
        FloorCase{"WidgetsIncludeTheScenesSettings", "gui/scene/widgets/grid_widget.cpp",
                  "gui/scene/scene_settings.h", true},
        FloorCase{"RendererIncludesTheScene", "gui/render/laser_render.cpp", "gui/scene/scene.h",
                  false},
        FloorCase{"TreeIncludesTheMenu", "gui/tree/node.cpp", "gui/menu/menu_tree.h", false},
        FloorCase{"WindowRulesIncludeTheToolkit", "gui/windows/job_list.cpp", "gui/wx/text.h",
                  false},
        FloorCase{"ToolkitBaseIncludesAWindowFrame", "gui/wx/gui_module.cpp",
                  "gui/wx/windows/window_factories.h", false},
        FloorCase{"ToolkitBaseIncludesTheMainWindow", "gui/wx/app.cpp", "gui/wx/frame/main_frame.h",
                  false},
        FloorCase{"WindowFrameIncludesTheMainWindow", "gui/wx/windows/job_window.cpp",
                  "gui/wx/frame/main_frame.h", false},
        FloorCase{"WindowFrameAsksTheGuiModule", "gui/wx/windows/job_window.cpp",
                  "gui/wx/gui_module.h", true},
        FloorCase{"WindowTestOpensTheMainWindow", "gui/wx/windows/job_window_test.cpp",
                  "gui/wx/frame/testing/gui_fixture.h", true},
        FloorCase{"MainWindowIncludesAWindowFrame", "gui/wx/frame/main_frame.h",
                  "gui/wx/windows/tool_window.h", true},
        FloorCase{"RasterWindowIncludesTheMainWindow", "gui/wx/raster/raster_windows.cpp",
                  "gui/wx/frame/main_frame.h", false}),
    [](const auto& info) { return std::string(info.param.name); });

// tools/ is no room of the fake table, so the file is reported once and its contents are never
// read.
TEST_F(TreeTest, ASourceInNoRoomFails) {
    write("tools/helper.cpp", "int main() {}\n");
    const auto violations = check(top, {"tools/helper.cpp"}, parse_rooms(fake_table));
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].reason, "lies in no room of the table");
}

// The temporary folder is no git checkout, so the walk runs. notes.txt is dropped by its ending,
// and build/ and .hidden/ are never entered.
TEST_F(TreeTest, OutsideGitTheTreeIsWalkedWithoutBuildFolders) {
    write("planning/a.cpp", "");
    write("planning/a.h", "");
    write("planning/notes.txt", "");
    write("build/release/generated.cpp", "");
    write(".hidden/x.cpp", "");
    EXPECT_EQ(tracked_sources(top), (std::vector<std::string>{"planning/a.cpp", "planning/a.h"}));
}

TEST(LayeringTable, ARowThatIsNoFolderNamesItsLine) {
    try {
        parse_rooms("| room | may use |\n| `kernel` | |\n");
        FAIL() << "accepted a room without its slash";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "layering table line 2: a room is a folder ending in /");
    }
    EXPECT_THROW(parse_rooms("no table here"), std::runtime_error);
}

TEST(LayeringTable, TheTestsColumnIsOptional) {
    // The first row has no third cell, and app/'s third cell is empty. Only io/ ends up with a
    // tests list.
    const Rooms rooms = parse_rooms("| `kernel/` | |\n| `io/` | `kernel/` | `kernel/` |\n"
                                    "| `app/` | `io/` | |\n");
    EXPECT_EQ(rooms.uses.size(), 3u);
    EXPECT_EQ(rooms.test_uses,
              (std::map<std::string, std::vector<std::string>>{{"io/", {"kernel/"}}}));
}

} // namespace
} // namespace vantrel::layering
