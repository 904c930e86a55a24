#pragma once
// A plain stand-in for the scene panel until the real one is built: the bed and a box per
// element.
#include "kernel/device.h"

#include <wx/panel.h>
#include <wx/wx.h>

namespace vantrel::gui {

class StandInScene final : public wxPanel {
public:
    StandInScene(wxWindow* parent, Device& device);
    void detach() { device_ = nullptr; }

private:
    void on_paint(wxPaintEvent& event);
    Device* device_;
};

} // namespace vantrel::gui
