// The device manager's list: the chosen row stays chosen when the list is shown afresh (after
// the change dialog's OK), so closing makes that device the primary one; no header or cell is
// cut at its column's width.
#include "gui/window_names.h"
#include "gui/wx/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/device_manager_window.h"

#include <wx/listctrl.h>

namespace vantrel::gui::testing {
namespace {

class DeviceManagerWindowTest : public GuiFixture {
protected:
    std::shared_ptr<DeviceManagerWindow> open_manager() {
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(open_frame().frame()));
        return std::dynamic_pointer_cast<DeviceManagerWindow>(
            kernel->open("window", window_names::DeviceManager, args));
    }
    static long selected(wxListCtrl& list) {
        return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
};

TEST_F(DeviceManagerWindowTest, TheChosenRowStaysChosenWhenTheListIsShownAfresh) {
    kernel->device_add("halvorn", 2);
    auto window = open_manager();
    ASSERT_TRUE(window);
    wxListCtrl& list = *window->list();
    ASSERT_TRUE(pump_until([&] { return list.GetItemCount() == 2; }));
    EXPECT_EQ(selected(list), 0);
    list.SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    pump_for(std::chrono::milliseconds(50));
    window->refresh_device_list();
    EXPECT_EQ(selected(list), 1);
    const std::string second = utf8(list.GetItemText(1, 0));
    kernel->close("window", window_names::DeviceManager);
    EXPECT_EQ(kernel->get_attr("device_primary"), Value(second));
}

TEST_F(DeviceManagerWindowTest, NoHeaderOrCellIsCutAtItsColumnsWidth) {
    auto window = open_manager();
    ASSERT_TRUE(window);
    wxListCtrl& list = *window->list();
    ASSERT_TRUE(pump_until([&] { return list.GetItemCount() > 0; }));
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, header);
        EXPECT_LT(list.GetTextExtent(header.GetText()).x, list.GetColumnWidth(column))
            << utf8(header.GetText());
        for (long row = 0; row < list.GetItemCount(); ++row)
            EXPECT_LT(list.GetTextExtent(list.GetItemText(row, column)).x,
                      list.GetColumnWidth(column))
                << utf8(list.GetItemText(row, column));
    }
}

} // namespace
} // namespace vantrel::gui::testing
