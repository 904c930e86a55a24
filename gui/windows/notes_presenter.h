#pragma once
// The notes window's rules: the field edits the store's note (an empty field is no note), and
// a note changed elsewhere (another file loaded, a new design) replaces the field's text, so a
// stale window never writes an old note over the new one.
#include <string>

namespace vantrel::elements {
class Elemental;
}

namespace vantrel::gui {

class NotesView {
public:
    virtual ~NotesView() = default;
    virtual std::string note_text() const = 0;
    // Writes without counting as an edit.
    virtual void show_note(const std::string& text) = 0;
};

class NotesPresenter {
public:
    NotesPresenter(NotesView& view, elements::Elemental& store);

    // Shows the store's note; also what the window's restore does.
    void fill();
    void edited(const std::string& text);
    // The store's note changed: shown unless the field already holds it (the window's own
    // edit comes back this way).
    void note_changed();

private:
    NotesView& view_;
    elements::Elemental& store_;
};

} // namespace vantrel::gui
