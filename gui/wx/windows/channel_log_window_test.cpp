// The USB log and the terminal show a channel that sender threads write: what the channel kept
// is shown at open, later lines arrive through the GUI thread, and a closed window is no longer
// called.
#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"

#include <thread>
#include <wx/textctrl.h>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;
namespace names = window_names;

class ChannelLogWindowTest : public GuiFixture {
protected:
    // The window's read-only pane, found by its title as a person finds it.
    wxTextCtrl* pane_of(const std::string& title) {
        for (wxWindow* top : wxTopLevelWindows) {
            if (utf8(top->GetLabel()) != title)
                continue;
            for (wxWindow* child : top->GetChildren())
                if (auto* text = dynamic_cast<wxTextCtrl*>(child);
                    text && text->IsMultiLine() && !text->IsEditable())
                    return text;
        }
        return nullptr;
    }
    OpenArgs under_frame() {
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(open_frame().frame()));
        return args;
    }
};

TEST_F(ChannelLogWindowTest, TheUsbLogShowsTheLastTwentyLinesThenLinesOfASenderThread) {
    device->channel_open("usb", 20);
    for (int i = 1; i <= 25; ++i)
        device->channel("usb")(fmt::format("line {}", i));
    ASSERT_TRUE(device->open("window", names::UsbConnect, under_frame()));
    wxTextCtrl* pane = pane_of("UsbConnect");
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pump_until([&] { return pane->GetValue().Contains("line 25\n"); }));
    EXPECT_TRUE(utf8(pane->GetValue()).starts_with("line 6\n")) << utf8(pane->GetValue());

    std::thread sender([this] { device->channel("usb")("from the sender"); });
    sender.join();
    EXPECT_TRUE(pump_until([&] { return pane->GetValue().Contains("from the sender\n"); }));

    wxWeakRef<wxTextCtrl> gone = pane;
    device->close("window", names::UsbConnect);
    EXPECT_TRUE(pump_until([&] { return !gone; }));
    std::thread late([this] { device->channel("usb")("after the close"); });
    late.join();
    pump_for(50ms);
    EXPECT_FALSE(pane_of("UsbConnect"));
}

TEST_F(ChannelLogWindowTest, TheTerminalShowsTheConsolesAnswer) {
    ASSERT_TRUE(device->open("window", names::Terminal, under_frame()));
    wxTextCtrl* pane = pane_of("Terminal");
    ASSERT_TRUE(pane);
    std::thread writer([this] { device->channel("console")("an answer"); });
    writer.join();
    EXPECT_TRUE(pump_until([&] { return pane->GetValue().Contains("an answer\n"); }));
}

} // namespace
} // namespace vantrel::gui::testing
