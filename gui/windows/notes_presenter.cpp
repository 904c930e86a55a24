/*
 * Keeps the notes field and the store's note in step. An empty field means no note, and the field
 * is rewritten only when its text differs from the note.
 */
#include "gui/windows/notes_presenter.h"

#include "kernel/elements/elemental.h"

namespace vantrel::gui {

NotesPresenter::NotesPresenter(NotesView& view, elements::Elemental& store)
    : view_(view)
    , store_(store) {}

void NotesPresenter::fill() {
    view_.show_note(store_.note().value_or(""));
}

void NotesPresenter::edited(const std::string& text) {
    if (text.empty())
        store_.set_note(std::nullopt);
    else
        store_.set_note(text);
}

void NotesPresenter::note_changed() {
    const std::string note = store_.note().value_or("");
    if (note != view_.note_text())
        view_.show_note(note);
}

} // namespace vantrel::gui
