// The kernel's key bindings, whichever device the window is opened on: the list in the table's
// order, a key field that captures presses instead of typing them, and the row menu.
#include "gui/window_names.h"
#include "gui/windows/keymap_presenter.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/key_event.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/kernel.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

namespace vantrel::gui {
namespace {

// The constructor builds the list, key field and command field, but the KeymapPresenter exists
// only from on_open, so every handler checks keymap_ first. The presenter pushes rows, selection
// and field text back through the private view methods.
class KeymapWindow final : public ToolWindow, private KeymapView {
public:
    KeymapWindow(Device& device, const OpenArgs& args)
        : ToolWindow(window_names::Keymap, args)
        , gui_(gui_module(device)) {
        ToolFrame* f = frame();
        auto* panel = new wxPanel(f);
        list_ = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL);
        list_->InsertColumn(0, tr("Key"), wxLIST_FORMAT_LEFT, 114);
        list_->InsertColumn(1, tr("Command"), wxLIST_FORMAT_LEFT, 348);
        list_->SetToolTip(tr("What keys are bound to which actions?"));
        auto* add = new wxButton(panel, wxID_ANY, tr("Add Hotkey"));
        add->SetToolTip(tr("Add a new hotkey"));
        // wxTE_PROCESS_ENTER and wxTE_PROCESS_TAB keep Enter and Tab inside the field instead of
        // letting them activate a default button or move focus.
        key_ = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                              wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
        command_ = new wxTextCtrl(panel, wxID_ANY);

        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(add, 0, wxALL, 2);
        row->Add(key_, 1, wxALL | wxEXPAND, 2);
        row->Add(command_, 2, wxALL | wxEXPAND, 2);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list_, 1, wxEXPAND);
        sizer->Add(row, 0, wxEXPAND);
        panel->SetSizer(sizer);

        add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            if (keymap_)
                keymap_->add(utf8(key_->GetValue()), utf8(command_->GetValue()));
        });
        list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
            if (keymap_)
                keymap_->row_selected(static_cast<std::size_t>(event.GetIndex()));
        });
        list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& event) {
            row_menu(static_cast<std::size_t>(event.GetIndex()));
        });
        // Every press in the key field names a key, Tab included; nothing is typed.
        key_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (keymap_)
                keymap_->key_pressed(get_key_name(event));
        });
    }

private:
    void on_open(Channel&) override {
        // The device's root is used, so a window opened on a device and one opened on the kernel
        // show the same bindings. A root that is not a Kernel leaves the window empty.
        auto* kernel = dynamic_cast<Kernel*>(&owner().device_root());
        if (!kernel || !gui_)
            return;
        // The cast is needed because KeymapView is a private base; the presenter takes this window
        // as its view.
        keymap_.emplace(static_cast<KeymapView&>(*this), *kernel, gui_->prompts());
        keymap_->refill();
        // A binding changed anywhere (another key binding window, the console's bind).
        listeners().listen(*kernel, KEYMAP_SIGNAL, [this](const SignalArgs&) {
            if (keymap_)
                keymap_->refill();
        });
    }

    void row_menu(std::size_t row) {
        if (!keymap_ || row >= rows_.size())
            return;
        // The key is copied rather than referenced, so it stays valid even if rows_ is replaced
        // while the chosen action runs.
        const std::string key = rows_[row].first;
        wxMenu menu;
        const int remove = menu.Append(wxID_ANY, wx_text(remove_binding_label(key)))->GetId();
        const int reset = menu.Append(wxID_ANY, tr("Reset Default"))->GetId();
        // The call blocks until the menu closes; a dismissed menu returns an id that matches
        // neither item, so nothing happens.
        const int chosen = frame()->GetPopupMenuSelectionFromUser(menu);
        if (chosen == remove)
            keymap_->remove(key);
        else if (chosen == reset)
            keymap_->reset_defaults();
    }

    void show_rows(const std::vector<std::pair<std::string, std::string>>& rows) override {
        // rows_ keeps the shown pairs so that a right-clicked index maps back to its key; the list
        // is rebuilt in the order given.
        rows_ = rows;
        list_->DeleteAllItems();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const long at = list_->InsertItem(static_cast<long>(i), wx_text(rows[i].first));
            list_->SetItem(at, 1, wx_text(rows[i].second));
        }
    }
    void select_row(std::optional<std::size_t> row) override {
        // Every row's selected and focused flags are rewritten, so at most one row is marked and
        // an empty optional clears them all.
        for (long i = 0; i < list_->GetItemCount(); ++i) {
            const bool chosen = row && static_cast<std::size_t>(i) == *row;
            list_->SetItemState(i, chosen ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
        if (row)
            list_->EnsureVisible(static_cast<long>(*row));
    }
    // ChangeValue, unlike SetValue, sends no text-changed event.
    void show_key(const std::string& key) override { key_->ChangeValue(wx_text(key)); }
    void show_command(const std::string& command) override {
        command_->ChangeValue(wx_text(command));
    }
    void focus_key() override { key_->SetFocus(); }
    void focus_command() override { command_->SetFocus(); }

    std::shared_ptr<GuiModule> gui_;
    std::optional<KeymapPresenter> keymap_;
    std::vector<std::pair<std::string, std::string>> rows_;
    wxListCtrl* list_;
    wxTextCtrl* key_;
    wxTextCtrl* command_;
};

} // namespace

std::shared_ptr<Object> make_keymap_window(Device& d, const OpenArgs& a) {
    return make_window<KeymapWindow>(d, a);
}

} // namespace vantrel::gui
