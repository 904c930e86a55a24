#pragma once
// A plain stand-in for the device manager: a frame that lists the stored devices and closes.
// When the program starts with stored devices but none booted, the main loop runs for it alone.
#include "kernel/device.h"
#include "kernel/module.h"

#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/wx.h>

namespace vantrel::gui {

class DeviceManagerStandIn final : public Module, public Restorable {
public:
    static constexpr const char* registry_name = "DeviceManager";
    DeviceManagerStandIn(Device& device, const OpenArgs& args);

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;
    void restore(const OpenArgs& args) override;
    wxFrame* frame() const { return frame_.get(); }

private:
    wxWindow* parent_ = nullptr;
    wxWeakRef<wxFrame> frame_;
};

void register_device_manager_stand_in(Device& kernel);

} // namespace vantrel::gui
