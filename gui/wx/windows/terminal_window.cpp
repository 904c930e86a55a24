// The device's console as a window: its "console" channel in a pane, an entry line whose lines
// go to the console, and the history of the lines entered.
#include "gui/window_names.h"
#include "gui/windows/command_history.h"
#include "gui/windows/terminal_pane_keys.h"
#include "gui/wx/key_event.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/channel_log_pane.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/console_line.h"

namespace vantrel::gui {
namespace {

// A ChannelLogPane shows the device's "console" channel and gives an entry line. Enter sends the
// line to the console, Up and Down walk the history, and keys pressed in the read-only pane can
// move focus to the entry.
class TerminalWindow final : public ToolWindow {
public:
    TerminalWindow(Device&, const OpenArgs& args)
        : ToolWindow(window_names::Terminal, args)
        , log_(frame(), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB) {
        frame()->SetSizer(log_.sizer());
        log_.entry()->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { enter(); });
        log_.entry()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { entry_key(event); });
        // The press, not the character: a read-only pane gets no character events.
        log_.pane()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { pane_key(event); });
    }

private:
    void on_open(Channel&) override {
        // The console channel is watched only once the window opens, when its listeners and owner
        // are in place.
        log_.watch(listeners(), owner(), "console");
        log_.entry()->SetFocus();
    }

    void enter() {
        wxTextCtrl* entry = log_.entry();
        const std::string line = utf8(entry->GetValue());
        // ChangeValue clears the entry without raising a text-change event.
        entry->ChangeValue("");
        // Every entered line goes into the history, an empty one included.
        history_.entered(line);
        console_line(owner(), line);
    }

    void entry_key(wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        std::optional<std::string> shown;
        // Keys other than Up and Down are skipped so normal editing goes on.
        if (key == WXK_UP)
            shown = history_.up();
        else if (key == WXK_DOWN)
            shown = history_.down();
        else
            return event.Skip();
        // When the history has nothing further in that direction, the entry keeps its text.
        if (shown) {
            log_.entry()->ChangeValue(wx_text(*shown));
            log_.entry()->SetInsertionPointEnd();
        }
    }

    void pane_key(wxKeyEvent& event) {
        // Skipped first, so the pane keeps its own handling of the key whatever follows.
        event.Skip();
        const wxChar typed = event.GetUnicodeKey();
        const PaneKeyAnswer answer =
            pane_key_answer(key_info(event), typed == WXK_NONE ? 0 : static_cast<char32_t>(typed));
        if (!answer.to_entry)
            return;
        wxTextCtrl* entry = log_.entry();
        entry->SetFocus();
        if (answer.append) {
            // The character is lowercased before it is added and the caret goes to the end.
            entry->AppendText(wxString(wxUniChar(answer.append)).Lower());
            entry->SetInsertionPointEnd();
        }
    }

    ChannelLogPane log_;
    CommandHistory history_;
};

} // namespace

std::shared_ptr<Object> make_terminal_window(Device& d, const OpenArgs& a) {
    return make_window<TerminalWindow>(d, a);
}

} // namespace vantrel::gui
