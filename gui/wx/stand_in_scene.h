#pragma once
// Plain stand-ins for the scene panel and the project tree until the real ones are built:
// the scene shows the bed and a box per element, the tree lists operations, elements and files.
#include "kernel/device.h"

#include <wx/panel.h>
#include <wx/treectrl.h>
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

class StandInTree final : public wxTreeCtrl {
public:
    StandInTree(wxWindow* parent, Device& device);
    void detach() { device_ = nullptr; }
    void rebuild();
    // The labels of the tree's items, depth first, for tests and the status line.
    std::vector<std::string> labels() const;

private:
    Device* device_;
};

} // namespace vantrel::gui
