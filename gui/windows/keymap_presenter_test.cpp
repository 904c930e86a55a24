/*
 * Drives KeymapPresenter against a real kernel reset to its default keymap. RecordingKeymap keeps
 * only the last value each view call received, and ScriptedPrompts records the warnings asked. The
 * cases cover replacing a binding, refusing an empty key or command, reset keeping non-default
 * keys, a captured key selecting its row, and cutting the remove label.
 */
#include "gui/testing/scripted_prompts.h"
#include "gui/windows/keymap_presenter.h"
#include "kernel/kernel.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Each override overwrites one field, so a test sees only the latest call of each kind.
class RecordingKeymap : public KeymapView {
public:
    void show_rows(const std::vector<std::pair<std::string, std::string>>& r) override { rows = r; }
    void select_row(std::optional<std::size_t> row) override { selected = row; }
    void show_key(const std::string& k) override { key = k; }
    void show_command(const std::string& c) override { command = c; }
    void focus_key() override { focus = "key"; }
    void focus_command() override { focus = "command"; }

    // Counts the rows bound to a key, so a duplicate row after re-adding would show as 2.
    std::size_t rows_of(const std::string& k) const {
        std::size_t n = 0;
        for (const auto& row : rows)
            n += row.first == k;
        return n;
    }

    std::vector<std::pair<std::string, std::string>> rows;
    std::optional<std::size_t> selected;
    std::string key, command, focus;
};

struct KeymapFixture : ::testing::Test {
    std::shared_ptr<Kernel> kernel = Kernel::create();
    RecordingKeymap view;
    testing::ScriptedPrompts prompts;
    KeymapPresenter presenter{view, *kernel, prompts};
    // Resetting the kernel before refill makes rows_ start from the known default table.
    void SetUp() override {
        kernel->default_keymap();
        presenter.refill();
    }
};

TEST_F(KeymapFixture, AddingAKeyTwiceReplacesItsOneRow) {
    presenter.add("f10", "home");
    presenter.add("f10", "lock");
    EXPECT_EQ(view.rows_of("f10"), 1u);
    EXPECT_EQ(kernel->binding("f10"), "lock");
    EXPECT_EQ(view.key, "");
    EXPECT_EQ(view.command, "");
    // After the replacement, the f10 row appears last in the kernel's order.
    EXPECT_EQ(view.rows.back(), (std::pair<std::string, std::string>{"f10", "lock"}));
}

TEST_F(KeymapFixture, MissingKeyOrCommandWarnsAndChangesNothing) {
    const auto before = view.rows;
    presenter.add("", "home");
    EXPECT_EQ(view.focus, "key");
    presenter.add("f10", "");
    EXPECT_EQ(view.focus, "command");
    const auto asked = prompts.asked();
    // Exactly two prompts: each refusal warns once, and neither refusal reaches the kernel, so the
    // rows stay as before.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "No Keystroke for binding.");
    EXPECT_EQ(asked[0].text, "Missing Keystroke");
    EXPECT_EQ(asked[1].text, "Missing Command");
    EXPECT_EQ(view.rows, before);
}

TEST_F(KeymapFixture, ResetPutsDefaultsBackAndKeepsOtherKeys) {
    presenter.add("f4", "home");
    presenter.add("f10", "lock");
    presenter.reset_defaults();
    // reset_defaults restores the default f4 binding, while f10, which has no default, keeps its
    // binding.
    EXPECT_EQ(kernel->binding("f4"), "window open CameraInterface");
    EXPECT_EQ(kernel->binding("f10"), "lock");
    presenter.remove("f10");
    // A second remove of a key that is already unbound leaves no row behind.
    presenter.remove("f10");
    EXPECT_EQ(view.rows_of("f10"), 0u);
}

TEST_F(KeymapFixture, CapturedKeySelectsItsRow) {
    // The default keymap binds control+shift+h to "scale -1 1", so the press selects that row and
    // shows its command.
    presenter.key_pressed(std::string("control+shift+h"));
    EXPECT_EQ(view.key, "control+shift+h");
    ASSERT_TRUE(view.selected);
    EXPECT_EQ(view.rows[*view.selected].first, "control+shift+h");
    EXPECT_EQ(view.command, "scale -1 1");

    presenter.key_pressed(std::string("control+alt+q"));
    // An unbound key clears both the selection and the command. A press with no name empties the
    // key field.
    EXPECT_FALSE(view.selected);
    EXPECT_EQ(view.command, "");
    presenter.key_pressed(std::nullopt);
    EXPECT_EQ(view.key, "");
}

TEST(KeymapLabels, RemoveNamesAtMostSixteenCharacters) {
    EXPECT_EQ(remove_binding_label("f9"), "Remove f9");
    // Sixteen characters of this name are "control+alt+shif".
    EXPECT_EQ(remove_binding_label("control+alt+shift+escape"), "Remove control+alt+shif");
    std::string accents;
    for (int i = 0; i < 20; ++i)
        accents += "\xc3\xa9"; // two bytes each
    // Twenty two-byte characters are cut to sixteen, which is 32 bytes, never half a character.
    EXPECT_EQ(remove_binding_label(accents), "Remove " + accents.substr(0, 32));
}

} // namespace
} // namespace vantrel::gui
