/*
 * Drives the notes presenter with a store from the shared fixture and a field double that counts
 * rewrites. One test checks that field and note follow each other, with empty meaning none. The
 * other checks that a note set elsewhere replaces the field, while the field's own edit coming
 * back leaves it untouched.
 */
#include "gui/windows/notes_presenter.h"
#include "kernel/elements/testing/store_test.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

class FieldView : public NotesView {
public:
    std::string note_text() const override { return text; }
    // shown counts rewrites, so a test can see whether note_changed touched the field.
    void show_note(const std::string& t) override {
        text = t;
        ++shown;
    }
    std::string text;
    int shown = 0;
};

class NotesTest : public elements::testing::StoreTest {};

TEST_F(NotesTest, TheFieldIsTheNoteAndEmptyIsNone) {
    FieldView field;
    NotesPresenter notes(field, *store);
    store->set_note("cut slowly");
    notes.fill();
    EXPECT_EQ(field.text, "cut slowly");
    notes.edited("cut faster");
    EXPECT_EQ(store->note(), "cut faster");
    notes.edited("");
    EXPECT_EQ(store->note(), std::nullopt);
}

TEST_F(NotesTest, ANoteLoadedWhileOpenReplacesTheStaleText) {
    FieldView field;
    NotesPresenter notes(field, *store);
    store->set_note("first file");
    notes.fill();
    store->set_note("second file"); // another file loaded
    notes.note_changed();
    EXPECT_EQ(field.text, "second file");
    field.text = "second file!"; // the user types
    notes.edited(field.text);
    const int shown = field.shown;
    notes.note_changed(); // its own edit coming back
    EXPECT_EQ(field.shown, shown) << "the field is not rewritten under the caret";
    EXPECT_EQ(store->note(), "second file!");
}

} // namespace
} // namespace vantrel::gui
