#pragma once
// The device manager: the stored device groups as rows, the autoboot toggle on a right click,
// and the change dialog (port, type, bed, the overcut lengths behind the unlock password) on
// activating a row. It works on the settings store, so it edits devices that are not running.
#include "gui/windows/device_groups.h"
#include "gui/wx/windows/tool_window.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>
#include <wx/dialog.h>

class wxComboBox;
class wxChoice;
class wxListCtrl;
class wxSpinCtrlDouble;

namespace vantrel::gui {
class NumberField;
}

namespace vantrel::gui {

// The present serial ports' descriptions. Tests put a list of their own in.
using PortLister = std::function<std::vector<std::string>()>;
PortLister& device_manager_ports();

class ChangeDepthDialog final : public wxDialog {
public:
    // `unlock` asks the user whether an overcut field may be unlocked (unlock_password.h).
    ChangeDepthDialog(const DeviceRow& row, const std::vector<std::string>& ports,
                      std::function<bool()> unlock);

    // The values as OK gives them; the port is nothing when none is chosen or typed.
    DeviceChange change() const;
    // A new port list: the first port that was not there before is chosen, else the first one.
    void refresh_port_list(const std::vector<std::string>& ports);
    // "Change" beside a field: asks for the password (or for a new one while none is set) and
    // unlocks only that field.
    void ask_unlock(bool angle);

    wxComboBox* port() const { return port_; }
    wxSpinCtrlDouble* angle() const { return angle_; }
    wxSpinCtrlDouble* close_field() const { return close_; }

private:
    std::vector<std::string> ports_;
    std::function<bool()> unlock_;
    wxComboBox* port_ = nullptr;
    wxChoice* type_ = nullptr;
    NumberField* width_ = nullptr;
    NumberField* height_ = nullptr;
    wxSpinCtrlDouble* angle_ = nullptr;
    wxSpinCtrlDouble* close_ = nullptr;
};

class DeviceManagerWindow final : public ToolWindow {
public:
    DeviceManagerWindow(Device& device, const OpenArgs& args);

    wxListCtrl* list() const { return list_.get(); }
    void refresh_device_list();
    void toggle_row(long row);
    // Opens the change dialog on the row and applies it on OK.
    void change_row(long row);

private:
    void on_open(Channel& channel) override;
    void on_close(Channel& channel) override;
    Kernel& kernel() const;

    wxWeakRef<wxListCtrl> list_;
    std::vector<DeviceRow> rows_;
    std::atomic<int> selected_uid_{-1};
};

} // namespace vantrel::gui
