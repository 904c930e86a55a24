#include "gui/wx/device_manager_stand_in.h"

#include "gui/wx/app.h"
#include "gui/wx/text.h"
#include "kernel/kernel.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace vantrel::gui {

DeviceManagerStandIn::DeviceManagerStandIn(Device&, const OpenArgs& args)
    : Module(registry_name) {
    // When the first open argument is a wxWindow*, it becomes the frame's parent; otherwise the
    // parent stays null and the frame is top-level.
    if (auto parent = args.arg<wxWindow*>(0))
        parent_ = *parent;
}

void DeviceManagerStandIn::initialize(Channel&) {
    auto* frame =
        new wxFrame(parent_, wxID_ANY, tr("Device Manager"), wxDefaultPosition, wxSize(420, 300));
    frame_ = frame;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(frame, wxID_ANY, tr("Stored devices:")), 0, wxALL, 8);
    auto* list = new wxListBox(frame, wxID_ANY);
    // Uids are listed only when the device root is a Kernel; for any other root the list stays
    // empty.
    if (auto* kernel = dynamic_cast<Kernel*>(&device()->device_root()))
        for (int uid : kernel->stored_device_uids())
            list->Append(wxString::Format("%d", uid));
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* close = new wxButton(frame, wxID_CLOSE, tr("Close"));
    close->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->Close(); });
    sizer->Add(close, 0, wxALIGN_RIGHT | wxALL, 8);
    frame->SetSizer(sizer);
    wxAcceleratorEntry close_key(wxACCEL_CTRL, 'W', wxID_CLOSE);
    frame->SetAcceleratorTable(wxAcceleratorTable(1, &close_key));
    frame->Bind(
        wxEVT_MENU, [frame](wxCommandEvent&) { frame->Close(); }, wxID_CLOSE);
    // A weak pointer, so a close that arrives after the module is gone does nothing instead of
    // touching a destroyed module.
    std::weak_ptr<Module> self = weak_from_this();
    frame->Bind(wxEVT_CLOSE_WINDOW, [self](wxCloseEvent& event) {
        // Skip lets the default close handling go on and destroy the frame.
        event.Skip();
        if (auto module = self.lock())
            if (auto* owner = module->device())
                owner->close("window", registry_name);
    });
    frame->Show();
}

void DeviceManagerStandIn::finalize(Channel&) {
    wxFrame* frame = frame_.get();
    // Cleared before the frame is handed off, so restore finds no frame once finalize has run.
    frame_ = nullptr;
    destroy_later(*device(), frame);
}

void DeviceManagerStandIn::restore(const OpenArgs&) {
    if (frame_)
        frame_->Raise();
}

void register_device_manager_stand_in(Device& kernel) {
    kernel.register_class("window", DeviceManagerStandIn::registry_name,
                          class_entry<DeviceManagerStandIn>("DeviceManager"));
}

} // namespace vantrel::gui
