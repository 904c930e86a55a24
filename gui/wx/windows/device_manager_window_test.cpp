// The device manager's list: the chosen row stays chosen when the list is shown afresh (after
// the change dialog's OK), so closing makes that device the primary one; no header or cell is
// cut at its column's width.
#include "gui/window_names.h"
#include "gui/windows/unlock_password.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/device_manager_window.h"

#include <wx/listctrl.h>
#include <wx/spinctrl.h>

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

// A new install has no unlock password: "Change" lets the user choose one, which unlocks the
// field pressed and, from the next dialog on, is the password asked for; the overcut typed into
// the unlocked field is what OK stores.
TEST_F(DeviceManagerWindowTest, ANewInstallChoosesItsPasswordAndChangesTheOvercuts) {
    DeviceRow row;
    row.uid = 1;
    row.com = "COM1";
    row.type = "HPGL";
    row.angle = "0.38";
    row.close = "0.97";
    row.bed_width = "310";
    row.bed_height = "210";
    auto unlock = [this] { return ask_to_unlock(*kernel, *prompts); };
    {
        ChangeDepthDialog dialog(row, {}, unlock);
        EXPECT_FALSE(dialog.angle()->IsEnabled());
        prompts->answer_texts({"knife", "knife"});
        dialog.ask_unlock(true);
        EXPECT_TRUE(dialog.angle()->IsEnabled());
        EXPECT_FALSE(dialog.close_field()->IsEnabled());
        EXPECT_EQ(store->read_text(UNLOCK_PASSWORD_KEY), "knife");
        dialog.angle()->SetValue(0.55);
        apply_change(*kernel, 1, dialog.change());
    }
    EXPECT_EQ(store->read_text("1/angle_value"), "0.55");
    EXPECT_EQ(store->read_text("1/close_value"), "0.97");

    prompts->clear();
    ChangeDepthDialog again(row, {}, unlock);
    EXPECT_FALSE(again.angle()->IsEnabled()) << "each dialog starts locked";
    prompts->answer_texts({"wrong", "knife"});
    again.ask_unlock(false);
    EXPECT_FALSE(again.close_field()->IsEnabled());
    again.ask_unlock(false);
    EXPECT_TRUE(again.close_field()->IsEnabled());
    EXPECT_FALSE(again.angle()->IsEnabled());
    EXPECT_EQ(prompts->count("password"), 2u) << "a password set is asked for, not chosen again";
    EXPECT_EQ(prompts->count("message"), 0u);
}

} // namespace
} // namespace vantrel::gui::testing
