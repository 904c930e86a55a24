// The controller's connection log: the device's "usb" channel, whose last 20 lines a new
// watcher gets at once. Its entry line has nothing to send to.
#include "gui/window_names.h"
#include "gui/wx/windows/channel_log_pane.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"

namespace vantrel::gui {
namespace {

class UsbConnectWindow final : public ToolWindow {
public:
    UsbConnectWindow(Device&, const OpenArgs& args)
        : ToolWindow(window_names::UsbConnect, args)
        , log_(frame(), wxTE_PROCESS_ENTER) {
        frame()->SetSizer(log_.sizer());
        log_.entry()->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
    }

private:
    void on_open(Channel&) override { log_.watch(listeners(), owner(), "usb"); }

    ChannelLogPane log_;
};

} // namespace

std::shared_ptr<Object> make_usb_connect_window(Device& d, const OpenArgs& a) {
    return make_window<UsbConnectWindow>(d, a);
}

} // namespace vantrel::gui
