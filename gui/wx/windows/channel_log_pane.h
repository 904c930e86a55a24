#pragma once
// A channel's lines in a read-only pane with an entry line below it: the terminal watches
// "console" through it, the USB log "usb". Lines arrive on the writer's thread; the window's
// Listeners hand them to the GUI thread and stop them once the window closes, and a pane the
// frame has already destroyed is left alone.
#include "gui/windows/listeners.h"

#include <string>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/wx.h>

namespace vantrel {
class Device;
}

namespace vantrel::gui {

class ChannelLogPane {
public:
    // Builds the pane and the entry (heights 20 to 1) on `parent`; `entry_style` adds to the
    // entry's style (Enter and Tab for the terminal).
    ChannelLogPane(wxWindow* parent, long entry_style = 0);

    wxSizer* sizer() const { return sizer_; }
    wxTextCtrl* pane() const { return pane_.get(); }
    wxTextCtrl* entry() const { return entry_.get(); }

    // Appends every message of the device's channel, with a newline.
    void watch(Listeners& listeners, Device& device, const std::string& channel);
    void append(const std::string& text);

private:
    wxBoxSizer* sizer_;
    wxWeakRef<wxTextCtrl> pane_;
    wxWeakRef<wxTextCtrl> entry_;
};

} // namespace vantrel::gui
