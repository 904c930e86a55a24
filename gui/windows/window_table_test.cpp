/*
 * Checks the invariants the window and launcher tables must keep. Each window has a unique,
 * non-empty name and a positive size, and the lookup finds it by that name. A window without a
 * title is never marked for translation. Each launcher opens a window that is in the table, and it
 * opens on the kernel exactly when that window opens on the kernel. The second test pins the rows
 * that differ from the common case.
 */
#include "gui/window_names.h"
#include "gui/windows/window_table.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace vantrel::gui {
namespace {

// That the table holds every window the program registers, and no other, is checked where they
// are all registered (WindowTableRows in gui/wx/camera/).
TEST(WindowTable, HoldsEveryToolWindowOnceWithASizeAndATitleAndLaunchersOpenOnlyThose) {
    std::set<std::string> names;
    for (const auto& spec : window_table()) {
        // set::insert reports false in .second when the name is already present, which flags a
        // duplicate row.
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_NE(std::string(spec.name), "") << "a row without a name";
        EXPECT_GT(spec.width, 0) << spec.name;
        EXPECT_GT(spec.height, 0) << spec.name;
        // Comparing addresses proves the lookup returns the row itself rather than an equal copy.
        EXPECT_EQ(find_window_spec(spec.name), &spec);
        // Only the advertisement shows no title, and an empty title has nothing to translate.
        EXPECT_TRUE(std::string(spec.title) != "" || !spec.translated) << spec.name;
    }
    EXPECT_FALSE(names.empty());
    // The main frame is kept outside the table, so a lookup by its name must fail.
    EXPECT_FALSE(find_window_spec(window_names::Vantrel));
    EXPECT_FALSE(find_window_spec("Nowhere"));
    for (const auto& launcher : window_launchers()) {
        const WindowSpec* spec = find_window_spec(launcher.window);
        ASSERT_TRUE(spec) << launcher.label;
        // A window that opens on KernelOrDevice accepts either, so its launchers are not checked
        // against it.
        if (spec->opened_on != OpenedOn::KernelOrDevice) {
            EXPECT_EQ(launcher.on_kernel, spec->opened_on == OpenedOn::Kernel) << launcher.label;
        }
    }
}

TEST(WindowTable, RowsThatDifferFromTheUsualWindow) {
    EXPECT_FALSE(find_window_spec(window_names::BufferView)->ctrl_w);
    EXPECT_FALSE(find_window_spec(window_names::Adjustments)->ctrl_w);
    EXPECT_FALSE(find_window_spec(window_names::Advert)->ctrl_w);
    EXPECT_EQ(find_window_spec(window_names::Advert)->style, FrameStyle::StaysOnTop);
    EXPECT_EQ(find_window_spec(window_names::CameraInterface)->style, FrameStyle::Plain);
    EXPECT_EQ(find_window_spec(window_names::DeviceManager)->opened_on, OpenedOn::Kernel);
    EXPECT_EQ(find_window_spec(window_names::OperationProperty)->restore, RestoreRule::Retargets);
    EXPECT_EQ(find_window_spec(window_names::RasterWizard)->restore, RestoreRule::ChangesScript);
    EXPECT_STREQ(main_window_spec().name, window_names::Vantrel);
    EXPECT_EQ(main_window_spec().style, FrameStyle::Plain);
}

} // namespace
} // namespace vantrel::gui
