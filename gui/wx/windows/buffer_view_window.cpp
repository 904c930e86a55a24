// One snapshot of the bytes the device's controller still holds, taken under its locks when the
// window opens; bytes that are not UTF-8 show as replacement characters.
#include "gui/window_names.h"
#include "gui/windows/device_access.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"

#include <wx/menu.h>

namespace vantrel::gui {
namespace {

// The count and the text are filled only in on_open, so they stay as they were when the window
// opened; the File menu runs the device's EGV export and import commands.
class BufferViewWindow final : public ToolWindow {
public:
    BufferViewWindow(Device&, const OpenArgs& args)
        : ToolWindow(window_names::BufferView, args) {
        ToolFrame* f = frame();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(f, wxID_ANY, tr("Buffer")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 4);
        // Read-only, unlike the text box below it.
        count_ = new wxTextCtrl(f, wxID_ANY, "", wxDefaultPosition, wxSize(165, 23), wxTE_READONLY);
        row->Add(count_, 0, wxALL, 4);
        sizer->Add(row, 0, wxEXPAND);
        text_ = new wxTextCtrl(f, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_CHARWRAP);
        sizer->Add(text_, 1, wxEXPAND);
        f->SetSizer(sizer);

        auto* file = new wxMenu();
        file->Append(ID_EXPORT, tr("Export EGV"), tr("Export Engrave Data"));
        file->Append(ID_IMPORT, tr("Import EGV"), tr("Import Engrave Data"));
        auto* bar = new wxMenuBar();
        bar->Append(file, tr("File"));
        f->SetMenuBar(bar);
        f->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { owner().execute("egv export"); }, ID_EXPORT);
        f->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { owner().execute("egv import"); }, ID_IMPORT);
    }

private:
    // Menu IDs start above wxID_HIGHEST so they cannot clash with the toolkit's stock IDs.
    enum { ID_EXPORT = wxID_HIGHEST + 1, ID_IMPORT };

    void on_open(Channel&) override {
        // pending_text gets the translated fallback message along with the device; the count shows
        // shown.characters, and ChangeValue sets the text without sending a text-change event.
        const PendingText shown = pending_text(owner(), tr_utf8("Could not find buffer.\n"));
        count_->ChangeValue(wxString::Format("%zu", shown.characters));
        text_->ChangeValue(wx_text(shown.text));
    }

    wxTextCtrl* count_;
    wxTextCtrl* text_;
};

} // namespace

std::shared_ptr<Object> make_buffer_view_window(Device& d, const OpenArgs& a) {
    return make_window<BufferViewWindow>(d, a);
}

} // namespace vantrel::gui
