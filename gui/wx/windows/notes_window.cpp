// The project's note: the field is the store's note, and a note changed elsewhere (another file
// loaded) replaces the field's text instead of being overwritten by it.
#include "gui/window_names.h"
#include "gui/windows/notes_presenter.h"
#include "gui/windows/setting_rows.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/elements/elemental.h"

namespace vantrel::gui {
namespace {

class NotesWindow final : public ToolWindow, private NotesView {
public:
    // `store_` is null when the device has no elements. The window is then built without a
    // presenter, and edits, fills and note signals do nothing.
    NotesWindow(Device& device, const OpenArgs& args)
        : ToolWindow(window_names::Notes, args)
        , store_(elements::elements_of(device)) {
        ToolFrame* f = frame();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto_note_ = std::make_unique<SettingControls>(f, form_);
        sizer->Add(auto_note_->sizer(), 0, wxALL, 4);
        field_ = new wxTextCtrl(f, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_WORDWRAP | wxTE_PROCESS_ENTER);
        sizer->Add(field_, 1, wxEXPAND);
        f->SetSizer(sizer);
        if (store_)
            notes_.emplace(static_cast<NotesView&>(*this), *store_);
        // `Skip` lets the text control go on handling the event. Both typing and Enter hand the
        // whole text to the presenter.
        auto edited = [this](wxCommandEvent& event) {
            event.Skip();
            if (notes_)
                notes_->edited(utf8(field_->GetValue()));
        };
        field_->Bind(wxEVT_TEXT, edited);
        field_->Bind(wxEVT_TEXT_ENTER, edited);
    }

    // The main frame opens the window again after a load that changed the note.
    void restore(const OpenArgs&) override {
        if (notes_)
            notes_->fill();
    }

private:
    void on_open(Channel&) override {
        // The form is bound even without a store. The note listener lets a note changed elsewhere
        // reach the presenter, which can then replace the field's text.
        form_.bind(&owner());
        if (!notes_)
            return;
        notes_->fill();
        listeners().listen(owner().device_root(), elements::SIGNAL_NOTE,
                           [this](const SignalArgs&) { notes_->note_changed(); });
    }

    std::string note_text() const override { return utf8(field_->GetValue()); }
    // `ChangeValue`, unlike `SetValue`, sends no `wxEVT_TEXT`, so showing a note never runs
    // `edited`.
    void show_note(const std::string& text) override { field_->ChangeValue(wx_text(text)); }

    std::shared_ptr<elements::Elemental> store_;
    std::optional<NotesPresenter> notes_;
    SettingForm form_{notes_rows()};
    std::unique_ptr<SettingControls> auto_note_;
    wxTextCtrl* field_;
};

} // namespace

std::shared_ptr<Object> make_notes_window(Device& d, const OpenArgs& a) {
    return make_window<NotesWindow>(d, a);
}

} // namespace vantrel::gui
