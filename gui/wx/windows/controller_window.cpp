// The device's controller at work: the sender's state with a button whose action follows it,
// the connection, the write buffer, the packets and the status bytes, pause and stop, and every
// control of the device on a right click of the background.
#include "gui/window_names.h"
#include "gui/windows/controller_presenter.h"
#include "gui/windows/device_access.h"
#include "gui/windows/setting_rows.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/commands.h"
#include "kernel/interpreter.h"

#include <wx/gauge.h>
#include <wx/menu.h>

namespace vantrel::gui {
namespace {

// Parses a colour string, such as the presenter's "#66ff66", through wxColour's string
// constructor.
wxColour colour_of(const std::string& hex) {
    return wxColour(wx_text(hex));
}

// The presenter decides what is shown and calls back through the ControllerView overrides below.
// The window only builds widgets, forwards presses and device signals to the presenter, and turns
// the presenter's calls into widget updates.
class ControllerWindow final : public ToolWindow, private ControllerView {
public:
    ControllerWindow(Device& device, const OpenArgs& args)
        : ToolWindow(window_names::Controller, args)
        , host_(device)
        , presenter_(*this, host_) {
        // build comes before presenter_.start(), so the widget pointers the show_ overrides use
        // are set by the time the presenter starts.
        build();
        presenter_.start();
    }

private:
    void build() {
        ToolFrame* f = frame();
        panel_ = new wxPanel(f);
        wxPanel* p = panel_;
        // A read-only text field with a translated tooltip.
        auto field = [p](const char* tooltip, wxSize size = wxDefaultSize) {
            auto* text = new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, size, wxTE_READONLY);
            text->SetToolTip(tr(tooltip));
            return text;
        };
        // Puts a label above a control and adds the pair to into with proportion share.
        auto labelled = [p](wxSizer* into, const char* label, wxWindow* control, int share = 1) {
            auto* box = new wxBoxSizer(wxVERTICAL);
            box->Add(new wxStaticText(p, wxID_ANY, tr(label)), 0);
            box->Add(control, 0, wxEXPAND);
            into->Add(box, share, wxALL | wxEXPAND, 2);
        };

        // The sender button's label, colour, icon and enabled state come from the presenter
        // through show_sender.
        sender_ = new wxButton(p, wxID_ANY, "");
        sender_->SetToolTip(tr("Change the currently performed operation."));
        sender_->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        sender_->SetForegroundColour(*wxBLACK);
        process_ = field("Displays the controller's current process.");
        connection_ = new wxButton(p, wxID_ANY, tr("Connection"));
        connection_->SetToolTip(tr("Force connection/disconnection from the device."));
        // Gives the connection button its starting label, colour and icon before the presenter has
        // reported anything.
        show_connection({"Connection", "#66ff66", "icons8_connected_50", true});
        status_ = field("Connection status");
        device_name_ = field("Device being used");
        location_ = field("Connection location");
        gauge_ = new wxGauge(p, wxID_ANY, 10);
        pending_ = field("Current number of bytes in the write buffer.");
        // The buffer-limit controls sit on form_, which is bound to the device only in on_open.
        limits_ = std::make_unique<SettingControls>(p, form_);
        auto* view = new wxBitmapButton(p, wxID_ANY, icon("icons8_comments_50").GetBitmap(),
                                        wxDefaultPosition, wxSize(52, 52));
        view->SetToolTip(tr("View a snapshot of the current buffer"));
        packets_ = field("Total number of packets sent");
        rejected_ = field("Total number of packets rejected");
        packet_info_ = field("Last packet information sent");
        // Six small fields, one per status byte, with no tooltip of their own.
        for (auto& byte : bytes_)
            byte = field("", wxSize(40, -1));
        description_ = field("The meaning of Byte 1");
        auto* pause = new wxBitmapButton(p, wxID_ANY, icon("icons8_pause_50").GetBitmap());
        pause->SetBackgroundColour(wxColour(255, 255, 0));
        pause->SetToolTip(tr("Pause/Resume the controller"));
        auto* stop = new wxBitmapButton(p, wxID_ANY, icon("icons8_end_50").GetBitmap());
        stop->SetBackgroundColour(wxColour(127, 0, 0));
        stop->SetToolTip(tr("Emergency stop/reset the controller."));

        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(sender_, 0, wxEXPAND | wxALL, 2);
        labelled(sizer, "Process", process_);
        auto* connection_row = new wxBoxSizer(wxHORIZONTAL);
        connection_row->Add(connection_, 0, wxALL, 2);
        // The status texts ("Device Connected", "Connection Refused") are the longest.
        labelled(connection_row, "Status", status_, 3);
        labelled(connection_row, "Device", device_name_, 2);
        labelled(connection_row, "Location", location_, 2);
        sizer->Add(connection_row, 0, wxEXPAND);
        auto* buffer_row = new wxBoxSizer(wxHORIZONTAL);
        auto* buffer_left = new wxBoxSizer(wxVERTICAL);
        buffer_left->Add(gauge_, 0, wxEXPAND | wxALL, 2);
        auto* pending_row = new wxBoxSizer(wxHORIZONTAL);
        pending_row->Add(pending_, 1, wxALL, 2);
        pending_row->Add(new wxStaticText(p, wxID_ANY, "/"), 0, wxALIGN_CENTER_VERTICAL);
        pending_row->Add(limits_->sizer(), 0, wxALL, 2);
        buffer_left->Add(pending_row, 0, wxEXPAND);
        buffer_row->Add(buffer_left, 1, wxEXPAND);
        buffer_row->Add(view, 0, wxALL, 2);
        sizer->Add(buffer_row, 0, wxEXPAND);
        auto* packet_row = new wxBoxSizer(wxHORIZONTAL);
        labelled(packet_row, "Packet Count", packets_);
        labelled(packet_row, "Rejected Packets", rejected_);
        sizer->Add(packet_row, 0, wxEXPAND);
        labelled(sizer, "Packet Info", packet_info_);
        auto* byte_row = new wxBoxSizer(wxHORIZONTAL);
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            const std::string label = "Byte " + std::to_string(i);
            auto* box = new wxBoxSizer(wxVERTICAL);
            box->Add(new wxStaticText(p, wxID_ANY, tr(label.c_str())), 0);
            box->Add(bytes_[i], 0, wxEXPAND);
            // Byte 1 gets the description field under it and three times the share of width of the
            // other bytes.
            if (i == 1)
                box->Add(description_, 0, wxEXPAND);
            byte_row->Add(box, i == 1 ? 3 : 1, wxALL, 2);
        }
        sizer->Add(byte_row, 0, wxEXPAND);
        auto* stop_row = new wxBoxSizer(wxHORIZONTAL);
        stop_row->Add(pause, 1, wxEXPAND | wxALL, 2);
        stop_row->Add(stop, 1, wxEXPAND | wxALL, 2);
        sizer->Add(stop_row, 0, wxEXPAND);
        p->SetSizer(sizer);

        sender_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_.press_sender(); });
        connection_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_.press_connection(); });
        // Opens the buffer snapshot with this frame as its positional parent argument.
        view->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            owner().open("window", window_names::BufferView,
                         OpenArgs{{std::any(static_cast<wxWindow*>(frame()))}, {}});
        });
        pause->Bind(wxEVT_BUTTON,
                    [this](wxCommandEvent&) { owner().execute("Realtime Pause_Resume"); });
        // Reset goes to the interpreter's realtime command when the device has an interpreter;
        // without one, the press does nothing.
        stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (auto interpreter = interpreter_of(owner()))
                interpreter->realtime_command(REALTIME_RESET);
        });
        // A right click on the panel background opens the menu of the device's controls.
        p->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { force_event_menu(); });
    }

    void on_open(Channel&) override {
        Device& device = owner();
        // The form is tied to the device only once the window opens, not at build time.
        form_.bind(&device);
        auto text_of = [&device](const char* key) {
            auto value = device.get_attr(key);
            return value ? wx_text(str_of(*value)) : wxString();
        };
        // Name and location are read once at open; a missing attribute shows as empty text.
        device_name_->ChangeValue(text_of("device_name"));
        location_->ChangeValue(text_of("device_location"));
        auto& l = listeners();
        // Each pipe signal goes to the presenter. The handlers below drop signals with no
        // argument, or with a first argument that is not an integer, before narrowing it to int
        // where the presenter needs it.
        l.listen(device, "pipe;status", [this](const SignalArgs& a) { presenter_.on_status(a); });
        l.listen(device, "pipe;packet_text", [this](const SignalArgs& a) {
            if (!a.empty())
                presenter_.on_packet(a[0]);
        });
        l.listen(device, "pipe;buffer", [this](const SignalArgs& a) {
            if (!a.empty() && a[0].is_int())
                presenter_.on_buffer(a[0].as_int());
        });
        l.listen(device, "pipe;usb_state", [this](const SignalArgs& a) {
            if (!a.empty() && a[0].is_int())
                presenter_.on_usb_state(static_cast<int>(a[0].as_int()));
        });
        l.listen(device, "pipe;thread", [this](const SignalArgs& a) {
            if (!a.empty() && a[0].is_int())
                presenter_.on_thread(static_cast<int>(a[0].as_int()));
        });
    }

    // Tells the presenter that closing has begun.
    void on_close(Channel&) override { presenter_.close_begun(); }

    void force_event_menu() {
        auto* controls = new wxMenu();
        // The names are read as the menu opens, so menu item i and names[i] stay in step.
        const std::vector<std::string> names = owner().instance_names("control");
        for (std::size_t i = 0; i < names.size(); ++i)
            controls->Append(FIRST_CONTROL + static_cast<int>(i), wx_text(names[i]));
        wxMenu menu;
        menu.AppendSubMenu(controls, tr("Kernel Force Event"));
        // A dismissed menu returns wxID_NONE, which is -1, so the index comes out negative and
        // nothing runs; choosing the third entry returns FIRST_CONTROL + 2, giving index 2, and
        // executes names[2].
        const int chosen = frame()->GetPopupMenuSelectionFromUser(menu);
        const int index = chosen - FIRST_CONTROL;
        if (index >= 0 && static_cast<std::size_t>(index) < names.size())
            host_.execute(names[static_cast<std::size_t>(index)]);
    }

    // --- ControllerView ---
    void show_look(wxButton* button, const ButtonLook& look) {
        // The label goes through tr, the colour through colour_of, and the icon is changed only
        // when find_icon finds it.
        button->SetLabel(tr(look.label.c_str()));
        button->SetBackgroundColour(colour_of(look.colour));
        if (const InvertibleIcon* picture = find_icon(look.icon))
            button->SetBitmap(picture->GetBitmap());
        button->Enable(look.enabled);
    }
    void show_sender(const ButtonLook& look) override { show_look(sender_, look); }
    void show_process(const std::string& text) override { process_->ChangeValue(wx_text(text)); }
    void show_connection(const ButtonLook& look) override { show_look(connection_, look); }
    void show_status(const std::string& text) override { status_->ChangeValue(wx_text(text)); }
    // The pending count is shown as text; range and value are narrowed to int for the gauge.
    void show_buffer(std::int64_t pending, std::int64_t range, std::int64_t value) override {
        pending_->ChangeValue(wxString::Format("%lld", static_cast<long long>(pending)));
        gauge_->SetRange(static_cast<int>(range));
        gauge_->SetValue(static_cast<int>(value));
    }
    // The presenter's six bytes map one to one onto the six byte fields.
    void show_bytes(const std::array<int, 6>& bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes_[i]->ChangeValue(wxString::Format("%d", bytes[i]));
    }
    void show_byte_description(const std::string& text) override {
        description_->ChangeValue(wx_text(text));
    }
    void show_counters(std::int64_t packets, std::int64_t rejected) override {
        packets_->ChangeValue(wxString::Format("%lld", static_cast<long long>(packets)));
        rejected_->ChangeValue(wxString::Format("%lld", static_cast<long long>(rejected)));
    }
    void show_packet(const std::string& text) override { packet_info_->ChangeValue(wx_text(text)); }
    void warn_refused() override {
        // Without a GUI module the refusal is not shown.
        if (auto gui = gui_module(owner()))
            gui->prompts().message(tr_utf8("Manual Connection"),
                                   tr_utf8("Connection Refused. See USB Log for detailed "
                                           "information."),
                                   PromptIcon::Warning);
    }

    // Menu IDs start here, above wxID_HIGHEST, one per control.
    static constexpr int FIRST_CONTROL = wxID_HIGHEST + 100;

    // host_ is declared before presenter_, so it exists when presenter_ is handed it in the
    // constructor's initializer list.
    DeviceControllerHost host_;
    ControllerPresenter presenter_;
    // The buffer rows are fixed here; the device they act on comes from form_.bind in on_open.
    SettingForm form_{controller_buffer_rows()};
    std::unique_ptr<SettingControls> limits_;
    wxPanel* panel_ = nullptr;
    wxButton* sender_ = nullptr;
    wxTextCtrl* process_ = nullptr;
    wxButton* connection_ = nullptr;
    wxTextCtrl* status_ = nullptr;
    wxTextCtrl* device_name_ = nullptr;
    wxTextCtrl* location_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxTextCtrl* pending_ = nullptr;
    wxTextCtrl* packets_ = nullptr;
    wxTextCtrl* rejected_ = nullptr;
    wxTextCtrl* packet_info_ = nullptr;
    // All null until build fills them.
    std::array<wxTextCtrl*, 6> bytes_{};
    wxTextCtrl* description_ = nullptr;
};

} // namespace

// Factory that builds the window through make_window.
std::shared_ptr<Object> make_controller_window(Device& d, const OpenArgs& a) {
    return make_window<ControllerWindow>(d, a);
}

} // namespace vantrel::gui
