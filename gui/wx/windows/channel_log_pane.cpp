/*
 * Builds a read-only log pane over an entry line in one sizer, and routes each message of a
 * watched channel to append. append adds a newline and skips the write once the weak reference to
 * the pane has gone null.
 */
#include "gui/wx/windows/channel_log_pane.h"

#include "gui/wx/text.h"
#include "kernel/base/utf8.h"
#include "kernel/device.h"

namespace vantrel::gui {

ChannelLogPane::ChannelLogPane(wxWindow* parent, long entry_style)
    : sizer_(new wxBoxSizer(wxVERTICAL)) {
    auto* pane = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
    auto* entry =
        new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, entry_style);
    pane_ = pane;
    entry_ = entry;
    sizer_->Add(pane, 20, wxEXPAND, 0);
    sizer_->Add(entry, 1, wxEXPAND, 0);
}

void ChannelLogPane::watch(Listeners& listeners, Device& device, const std::string& channel) {
    listeners.watch(device, channel, [this](const std::string& text) { append(text); });
}

void ChannelLogPane::append(const std::string& text) {
    // The text goes through valid_utf8 before it is converted to the toolkit's string.
    if (pane_)
        pane_->AppendText(wx_text(valid_utf8(text + "\n")));
}

} // namespace vantrel::gui
