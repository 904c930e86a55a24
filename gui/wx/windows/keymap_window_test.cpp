#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"

#include <wx/listctrl.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;

wxListCtrl* binding_list(wxWindow* window) {
    if (auto* list = dynamic_cast<wxListCtrl*>(window))
        return list;
    for (wxWindow* child : window->GetChildren())
        if (wxListCtrl* list = binding_list(child))
            return list;
    return nullptr;
}

// The keys the list shows, top to bottom.
std::vector<std::string> listed_keys(ToolWindow& window) {
    std::vector<std::string> keys;
    wxListCtrl* list = binding_list(window.frame());
    for (long row = 0; list && row < list->GetItemCount(); ++row)
        keys.push_back(utf8(list->GetItemText(row, 0)));
    return keys;
}

class KeymapWindowTest : public GuiFixture {};

// The Tools menu opens the window on the kernel, the ribbon on the device: a binding set in one
// (or by the console's bind) shows in both, at the end of the table's order.
TEST_F(KeymapWindowTest, TwoOpenWindowsFollowEveryChangeOfTheBindings) {
    auto& main = open_frame();
    OpenArgs args;
    args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
    auto on_device =
        std::dynamic_pointer_cast<ToolWindow>(device->open("window", window_names::Keymap, args));
    auto on_kernel =
        std::dynamic_pointer_cast<ToolWindow>(kernel->open("window", window_names::Keymap, args));
    ASSERT_TRUE(on_device && on_kernel);
    pump_for(100ms);
    const std::vector<std::string> before = listed_keys(*on_device);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(listed_keys(*on_kernel), before);

    kernel->set_binding("f2", "home");
    std::vector<std::string> after = before;
    after.push_back("f2");
    EXPECT_TRUE(pump_until([&] {
        return listed_keys(*on_device) == after && listed_keys(*on_kernel) == after;
    })) << listed_keys(*on_device).size()
        << " and " << listed_keys(*on_kernel).size() << " rows";

    kernel->set_binding("f2", "");
    EXPECT_TRUE(pump_until(
        [&] { return listed_keys(*on_device) == before && listed_keys(*on_kernel) == before; }));
    device->close("window", window_names::Keymap);
    kernel->close("window", window_names::Keymap);
    pump_for(100ms);
}

} // namespace
} // namespace vantrel::gui::testing
