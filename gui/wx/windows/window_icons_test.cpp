// Every tool window carries a picture of the icon set's window size, also one without a
// picture of its own, which GTK would otherwise give its parent's 100 px one.
#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/windows/tool_window.h"

namespace vantrel::gui::testing {
namespace {

using WindowIconsTest = GuiFixture;

// The width of the frame's one picture, 0 without one.
int icon_width(const wxTopLevelWindow& frame) {
    const wxIconBundle& icons = frame.GetIcons();
    return icons.GetIconCount() == 1 ? icons.GetIconByIndex(0).GetWidth() : 0;
}

TEST_F(WindowIconsTest, AWindowWithoutAPictureOfItsOwnCarriesOneOfTheWindowSize) {
    MainFrame* frame = open_frame().frame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(icon_width(*frame), 100);
    for (const char* name : {window_names::Adjustments, window_names::Rotary}) {
        SCOPED_TRACE(name);
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(frame));
        auto window = std::dynamic_pointer_cast<ToolWindow>(device->open("window", name, args));
        ASSERT_TRUE(window && window->frame());
        EXPECT_EQ(icon_width(*window->frame()), 50);
        device->close("window", name);
    }
}

} // namespace
} // namespace vantrel::gui::testing
