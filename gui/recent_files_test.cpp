/*
 * Checks the recent list's order and its cap of ten. Checks its round trip through a Preferences
 * backed by a memory store, stored as absolute paths. Then checks which loaded files Save may
 * write back, and the name Save As writes.
 */
#include "gui/recent_files.h"

#include <gtest/gtest.h>

#include "kernel/memory_store.h"
#include "kernel/preferences.h"

namespace vantrel::gui {
namespace {

using List = std::vector<std::string>;

TEST(RecentList, ReopeningMovesToTheHeadWithoutDuplicates) {
    List list = with_recent({}, "/d/a.svg");
    list = with_recent(list, "/d/b.dxf");
    // Reopening a.svg moves it ahead of b.dxf instead of adding it twice.
    list = with_recent(list, "/d/a.svg");
    EXPECT_EQ(list, (List{"/d/a.svg", "/d/b.dxf"}));
}

TEST(RecentList, AnEleventhFileDropsTheOldest) {
    List list;
    // Files /f0 to /f10 are opened in order; /f0, the oldest, is the one dropped.
    for (int i = 0; i < 11; ++i)
        list = with_recent(list, "/f" + std::to_string(i));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "/f10");
    EXPECT_EQ(list.back(), "/f1");
}

TEST(RecentList, LivesInFileSettingsAsAbsolutePaths) {
    auto store = std::make_shared<MemoryStore>();
    Preferences settings(store, "1");
    // The relative path is stored resolved against the current directory.
    save_recent(settings, "relative/a.svg");
    auto list = read_recent(settings);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (std::filesystem::current_path() / "relative/a.svg").string());
    // The flush comes before the store is read, and the key shows the settings' keys stored under
    // "1/".
    settings.flush();
    EXPECT_EQ(store->read_text("1/file0"), list[0]);
    clear_recent(settings);
    EXPECT_TRUE(read_recent(settings).empty());
}

struct WorkingCase {
    const char* label;
    const char* path;
    bool uniform_svg;
    bool own_svg;
    bool expected;
};

class WorkingFileTest : public ::testing::TestWithParam<WorkingCase> {};

TEST_P(WorkingFileTest, Decides) {
    const auto& c = GetParam();
    EXPECT_EQ(becomes_working_file(c.path, c.uniform_svg, c.own_svg), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WorkingFileTest,
    ::testing::Values(WorkingCase{"OwnSvg", "a.svg", false, true, true},
                      WorkingCase{"ForeignSvg", "a.svg", false, false, false},
                      WorkingCase{"ForeignSvgUniform", "a.SVG", true, false, true},
                      WorkingCase{"DxfUniform", "a.dxf", true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SaveAsName, AddsSvgUnlessItEndsSoInAnyCase) {
    EXPECT_EQ(svg_save_name("/d/design"), "/d/design.svg");
    EXPECT_EQ(svg_save_name("/d/design.SVG"), "/d/design.SVG");
    // A name with another extension keeps it and gains ".svg" after it.
    EXPECT_EQ(svg_save_name("/d/design.png"), "/d/design.png.svg");
}

} // namespace
} // namespace vantrel::gui
