/*
 * Runs a table of key presses through pane_key_answer and compares both fields of the answer. Each
 * case has a name, so a failure says which press it was.
 */
#include "gui/windows/terminal_pane_keys.h"

#include <gtest/gtest.h>
#include <ostream>

namespace vantrel::gui {
namespace {

// A key that has only a character set, with the KeyInfo defaults for everything else.
KeyInfo character_key(char32_t code) {
    KeyInfo key;
    key.character = code;
    return key;
}

KeyInfo with_control(KeyInfo key) {
    key.control = true;
    return key;
}

KeyInfo named(NamedKey name) {
    KeyInfo key;
    key.key = name;
    return key;
}

struct PaneKeyCase {
    const char* name;
    KeyInfo key;
    char32_t typed;
    PaneKeyAnswer answer;

    // Lets gtest print a case by its name in the parameterized test's output.
    friend void PrintTo(const PaneKeyCase& row, std::ostream* out) { *out << row.name; }
};

class TerminalPaneKeys : public ::testing::TestWithParam<PaneKeyCase> {};

TEST_P(TerminalPaneKeys, GoToTheEntryLineLowerCased) {
    const auto& row = GetParam();
    const PaneKeyAnswer answer = pane_key_answer(row.key, row.typed);
    EXPECT_EQ(answer.to_entry, row.answer.to_entry);
    // The char32_t values are cast to uint32_t so that a mismatch prints as plain numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(answer.append),
              static_cast<std::uint32_t>(row.answer.append));
}

// Traces: "S" is lower-cased to "s"; Return's 13 lies below 0x20, so the focus moves and nothing
// is appended; Ctrl+C stays in the pane; Ctrl+A is a shortcut that moves the focus but types
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, TerminalPaneKeys,
    ::testing::Values(
        // The toolkit reports the letter key's capital, Shift or not.
        PaneKeyCase{"letter", character_key(U'S'), U'S', {true, U's'}},
        PaneKeyCase{"digit", character_key(U'1'), U'1', {true, U'1'}},
        PaneKeyCase{"punctuation", character_key(U'.'), U'.', {true, U'.'}},
        PaneKeyCase{"beyond ascii", character_key(U'é'), U'é', {true, U'é'}},
        PaneKeyCase{"space", named(NamedKey::Space), U' ', {true, U' '}},
        PaneKeyCase{"return types nothing", named(NamedKey::Return), 13, {true, 0}},
        PaneKeyCase{"a key without a character", named(NamedKey::Function), 0, {true, 0}},
        // Shift held for a capital: the letter that follows is still the pane's to move.
        PaneKeyCase{"shift alone stays", named(NamedKey::Shift), 0, {false, 0}},
        PaneKeyCase{"alt alone stays", named(NamedKey::Alt), 0, {false, 0}},
        PaneKeyCase{"control alone stays", named(NamedKey::Control), 0, {false, 0}},
        PaneKeyCase{
            "ctrl+c copies in the pane", with_control(character_key(U'C')), U'C', {false, 0}},
        PaneKeyCase{
            "another shortcut types nothing", with_control(character_key(U'A')), U'A', {true, 0}}));

} // namespace
} // namespace vantrel::gui
