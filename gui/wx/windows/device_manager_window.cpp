/*
 * Lists the stored device groups in a report list and edits one of them in a modal dialog.
 * DeviceManagerWindow fills rows_ from device_rows and the current port list, and keeps
 * selected_uid_ in step with the list's selection. A right click toggles autoboot and rebuilds the
 * list. Activating a row opens ChangeDepthDialog while a kernel job polls the ports, and on OK the
 * dialog's change() goes to apply_change. On close the remembered uid becomes the kernel's
 * device_primary attribute.
 */
#include "gui/wx/windows/device_manager_window.h"

#include "devices/link/serial_link.h"
#include "gui/prompts.h"
#include "gui/window_names.h"
#include "gui/windows/unlock_password.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/list_columns.h"
#include "gui/wx/windows/number_field.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/device_setting.h"

#include <cmath>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace vantrel::gui {
namespace {

// title is translated when inserted; width is the starting column width and also the least width
// handed to fit_list_columns.
struct Column {
    const char* title;
    int width;
};
// The order must match the cells array in refresh_device_list, whose loop writes columns 1 to 7 by
// index, so a column added here needs a cell added there.
constexpr Column columns[] = {{"Id", 50},
                              {"Driver", 80},
                              {"COM", 80},
                              {"Type", 60},
                              {"Sharp Angle(mm)", 120},
                              {"Close(mm)", 120},
                              {"Bed Width(mm)", 120},
                              {"Bed Height(mm)", 120}};

// Parses the whole text or gives fallback. An empty text, a trailing character ("0.5mm" uses 3 of
// 5 characters), a word, an out-of-range value (stod throws) or a NaN or infinity all give
// fallback; " 0.5" gives 0.5, since stod skips leading blanks.
double number_or(const std::string& text, double fallback) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value) ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

// The value is clamped before the control sees it, so 5 with max 2 starts at 2; a step below 1,
// such as 0.01, shows two decimals, and any other step shows none.
wxSpinCtrlDouble* spin(wxWindow* parent, double min, double max, double step, double value) {
    auto* field =
        new wxSpinCtrlDouble(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, min, max, std::clamp(value, min, max), step);
    field->SetDigits(step < 1 ? 2 : 0);
    return field;
}

} // namespace

// A function-local static reached through a reference, so a lister put in by a caller is the one
// every call in this file uses; the default asks SerialLink for the present ports.
PortLister& device_manager_ports() {
    static PortLister lister = [] { return link::SerialLink::get_post_list(); };
    return lister;
}

// --- the change dialog -----------------------------------------------------------------------

ChangeDepthDialog::ChangeDepthDialog(const DeviceRow& row, const std::vector<std::string>& ports,
                                     std::function<bool()> unlock)
    : wxDialog(nullptr, wxID_ANY, tr("Device Manager"), wxDefaultPosition, wxSize(250, 300))
    , ports_(ports)
    , unlock_(std::move(unlock)) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, tr("Setting"));
    // Children are parented to the static box's window, not to the dialog, as a wxStaticBoxSizer's
    // contents must be.
    wxWindow* area = box->GetStaticBox();
    // Three columns per line: label, field, then a button or a spacer; only the field column
    // grows.
    auto* grid = new wxFlexGridSizer(3, wxSize(4, 4));
    grid->AddGrowableCol(1, 1);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(area, wxID_ANY, tr(text)), 0, wxALIGN_CENTER_VERTICAL);
    };
    // The port may also be typed: a device path or a pty stands for a port no list shows.
    label("COM:");
    // A combo box, not a choice, so its text may be a port the list does not hold.
    port_ = new wxComboBox(area, wxID_ANY);
    port_->SetName("device_port");
    // Wide enough to read a device path or a pty's name whole.
    port_->SetMinSize(
        wxSize(port_->GetTextExtent("/dev/serial/by-id/usb-Plotter_0000-if00-port0").x, -1));
    for (const auto& port : ports)
        port_->Append(wx_text(port));
    // The row's own port is shown even when it is absent from the list.
    port_->SetValue(wx_text(row.com));
    grid->Add(port_, 1, wxEXPAND);
    // The empty third cell keeps the next label in the first column.
    grid->AddSpacer(0);
    label("Type:");
    type_ = new wxChoice(area, wxID_ANY);
    type_->Append("HPGL");
    type_->Append("DMPL");
    // Any type other than "DMPL", an empty one included, shows as HPGL.
    type_->SetSelection(row.type == "DMPL" ? 1 : 0);
    grid->Add(type_, 1, wxEXPAND);
    grid->AddSpacer(0);
    // Millimetres typed as the user likes, decimals too; the whole part is kept. A blank or a
    // word leaves the row's own size, never the least one. The range is the bed's declared
    // one, which the plotter also holds a set or stored bed to.
    const auto bed_min = static_cast<double>(settings::bed_range.min);
    const auto bed_max = static_cast<double>(settings::bed_range.max);
    const NumberRange bed{.min = bed_min, .max = bed_max, .whole = true, .cut = true};
    // Parse, drop the fraction, then clamp: "310.7" gives 310, a value above the range gives
    // bed_max, and "abc" gives the fallback, itself clamped.
    const auto bed_size = [&](const std::string& text, double fallback) {
        return std::clamp(std::trunc(number_or(text, fallback)), bed_min, bed_max);
    };
    label("Bed Width(mm):");
    // 310 and 210 are used only when the row's text does not parse.
    width_ = new NumberField(area, bed, bed_size(row.bed_width, 310));
    width_->SetName("device_bed_width");
    grid->Add(width_, 1, wxEXPAND);
    grid->AddSpacer(0);
    label("Bed Height(mm):");
    height_ = new NumberField(area, bed, bed_size(row.bed_height, 210));
    height_->SetName("device_bed_height");
    grid->Add(height_, 1, wxEXPAND);
    grid->AddSpacer(0);
    // Builds the angle line and then the close line; each gets a disabled spin field and a Change
    // button whose captured is_angle unlocks only its own field.
    for (bool is_angle : {true, false}) {
        label(is_angle ? "Angle(mm):" : "Close(mm):");
        // Fallbacks of 0.38 and 0.97 apply when the row's text does not parse; the 0.01 step gives
        // two decimals.
        auto* field = spin(area, OVERCUT_MIN_MM, OVERCUT_MAX_MM, 0.01,
                           number_or(is_angle ? row.angle : row.close, is_angle ? 0.38 : 0.97));
        // Every dialog starts with both overcut fields locked, whatever an earlier dialog
        // unlocked.
        field->Disable();
        grid->Add(field, 1, wxEXPAND);
        auto* change = new wxButton(area, wxID_ANY, tr("Change"));
        change->Bind(wxEVT_BUTTON, [this, is_angle](wxCommandEvent&) { ask_unlock(is_angle); });
        grid->Add(change);
        (is_angle ? angle_ : close_) = field;
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The wxID_OK and wxID_CANCEL ids are what make ShowModal return those answers, which
    // change_row tests.
    auto* ok = new wxButton(this, wxID_OK, tr("Ok"));
    ok->SetDefault();
    buttons->Add(ok);
    buttons->Add(new wxButton(this, wxID_CANCEL, tr("Close")));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxEXPAND | wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // Fitting may leave the dialog smaller than the 250 by 300 it was created with, so each side
    // is raised back to at least that.
    SetSize(wxSize(std::max(250, GetSize().x), std::max(300, GetSize().y)));
}

// An empty port text leaves change.com unset.
DeviceChange ChangeDepthDialog::change() const {
    DeviceChange change;
    const std::string port = utf8(port_->GetValue());
    if (!port.empty())
        change.com = port;
    change.type = type_->GetSelection() == 1 ? "DMPL" : "HPGL";
    // A text still in a field (OK pressed with Enter) is read first; the fields hold whole
    // numbers, 310.7 taken as 310.
    width_->commit();
    height_->commit();
    change.bed_width = static_cast<std::int64_t>(width_->number());
    change.bed_height = static_cast<std::int64_t>(height_->number());
    // The spin values are read whether or not the fields were unlocked, so locked fields return
    // the row's values or their fallbacks.
    change.angle = angle_->GetValue();
    change.close = close_->GetValue();
    return change;
}

void ChangeDepthDialog::refresh_port_list(const std::vector<std::string>& ports) {
    // An unchanged list returns early, leaving any port the user has typed in place.
    if (ports == ports_)
        return;
    std::optional<std::string> fresh;
    // Compares against the old ports_ before replacing it: old {COM1}, new {COM1, COM3} picks
    // COM3; old {COM1, COM3}, new {COM1} finds nothing new and selects COM1.
    for (const auto& port : ports)
        if (std::find(ports_.begin(), ports_.end(), port) == ports_.end()) {
            fresh = port;
            break;
        }
    ports_ = ports;
    port_->Clear();
    for (const auto& port : ports)
        port_->Append(wx_text(port));
    if (fresh)
        port_->SetValue(wx_text(*fresh));
    else if (!ports.empty())
        port_->SetSelection(0);
}

void ChangeDepthDialog::ask_unlock(bool angle) {
    // With no callback, or a refusal, nothing changes; only the field named by angle is enabled.
    if (unlock_ && unlock_())
        (angle ? angle_ : close_)->Enable();
}

// --- the window ------------------------------------------------------------------------------

DeviceManagerWindow::DeviceManagerWindow(Device&, const OpenArgs& args)
    : ToolWindow(window_names::DeviceManager, args) {
    wxFrame* f = frame();
    // Single selection keeps one uid to remember.
    auto* list = new wxListCtrl(f, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
    list->SetName("device_list");
    list->SetFont(wxFont(wxFontInfo(13).FaceName("Segoe UI")));
    int index = 0;
    for (const auto& column : columns)
        list->InsertColumn(index++, tr(column.title), wxLIST_FORMAT_LEFT, column.width);
    // A weak reference, so refresh_device_list sees null once wx has destroyed the list.
    list_ = list;
    auto* ok = new wxButton(f, wxID_OK, tr("OK"));
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // frame() is checked because it may already be gone when the button fires.
        if (frame())
            frame()->Close();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, 4);
    f->SetSizer(sizer);
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK,
               [this](wxListEvent& event) { toggle_row(event.GetIndex()); });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [this](wxListEvent& event) { change_row(event.GetIndex()); });
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        const long row = event.GetIndex();
        // The index is checked against rows_ before its uid is remembered.
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
            selected_uid_ = rows_[static_cast<std::size_t>(row)].uid;
    });
}

Kernel& DeviceManagerWindow::kernel() const {
    // The owner's device root is taken to be the Kernel; static_cast does no check.
    return static_cast<Kernel&>(owner().device_root());
}

void DeviceManagerWindow::on_open(Channel&) {
    // The settings are declared before the rows are read from them.
    declare_device_manager_settings(kernel());
    refresh_device_list();
}

void DeviceManagerWindow::on_close(Channel&) {
    // Also run on a shutdown's scheduler thread: only the remembered selection is read.
    const int uid = selected_uid_;
    // -1 means no row was ever chosen and leaves device_primary as it was; uid 2 is stored as the
    // text "2".
    if (uid >= 0)
        kernel().set_attr("device_primary", Value(std::to_string(uid)));
}

void DeviceManagerWindow::refresh_device_list() {
    wxListCtrl* list = list_.get();
    if (!list || !device())
        return;
    // rows_ is replaced before the list is rebuilt so that list indices and rows_ indices agree.
    rows_ = device_rows(kernel(), device_manager_ports()());
    list->DeleteAllItems();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const DeviceRow& row = rows_[i];
        const std::string cells[] = {
            std::to_string(row.uid), row.driver,    row.com, row.type, row.angle, row.close,
            row.bed_width,           row.bed_height};
        long item = list->InsertItem(static_cast<long>(i), wx_text(cells[0]));
        for (int column = 1; column < 8; ++column)
            list->SetItem(item, column, wx_text(cells[column]));
    }
    std::vector<int> least;
    for (const auto& column : columns)
        least.push_back(column.width);
    fit_list_columns(*list, least);
    if (!rows_.empty()) {
        // The row chosen before (the one just changed or toggled) stays chosen: closing then
        // makes that device the primary one, not the first of the list.
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].uid == selected_uid_)
                chosen = i;
        list->SetFocus();
        list->SetItemState(static_cast<long>(chosen), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->EnsureVisible(static_cast<long>(chosen));
        selected_uid_ = rows_[chosen].uid;
    }
}

void DeviceManagerWindow::toggle_row(long row) {
    // Out-of-range rows or a missing device do nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || !device())
        return;
    toggle_autoboot(kernel(), rows_[static_cast<std::size_t>(row)].uid);
    refresh_device_list();
}

void DeviceManagerWindow::change_row(long row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || !device())
        return;
    // A copy, so its uid and values do not depend on rows_ staying as it is.
    const DeviceRow shown = rows_[static_cast<std::size_t>(row)];
    // With no GUI module, prompts stays null and the unlock callback returns false, so both
    // overcut fields stay locked.
    Prompts* prompts = nullptr;
    if (auto gui = gui_module(owner()))
        prompts = &gui->prompts();
    Kernel& root = kernel();
    ChangeDepthDialog dialog(shown, device_manager_ports()(),
                             [&root, prompts] { return prompts && ask_to_unlock(root, *prompts); });
    // The port list is polled on the kernel's thread while the dialog is open and handed to
    // the dialog on the GUI thread, where `open` is also cleared.
    auto open = std::make_shared<bool>(true);
    // A raw pointer to a stack dialog; it is touched only when *open, checked on the GUI thread,
    // is still true.
    ChangeDepthDialog* target = &dialog;
    // The job may come back null, which is checked before cancelling.
    auto poll = root.add_job(
        [&root, open, target] {
            auto ports = device_manager_ports()();
            root.run_later([open, target, ports] {
                if (*open)
                    target->refresh_port_list(ports);
            });
        },
        1.5);
    // ShowModal blocks until the dialog ends; open is cleared right after, so callbacks already
    // queued by run_later skip the dialog, and the shared flag outlives it for them.
    const int answer = dialog.ShowModal();
    *open = false;
    if (poll)
        poll->cancel();
    // Close or Cancel applies nothing.
    if (answer != wxID_OK)
        return;
    // Applied by the shown row's uid, then the list is rebuilt so the changed row stays chosen.
    apply_change(root, shown.uid, dialog.change());
    refresh_device_list();
}

std::shared_ptr<Object> make_device_manager_window(Device& device, const OpenArgs& args) {
    return make_window<DeviceManagerWindow>(device, args);
}

} // namespace vantrel::gui
