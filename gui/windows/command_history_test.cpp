/*
 * Walks the history with strings of key presses and checks both the lines shown and the final
 * position.
 */
#include "gui/windows/command_history.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(CommandHistory, UpAndDownWalkTheEnteredLines) {
    struct Case {
        std::vector<std::string> entered;
        std::string keys;               // U and D
        std::vector<std::string> shown; // "-" where nothing changes
        int position;
    };
    // Traced for UUDD: from 0 the position goes to -1 (C) and -2 (B), then -1 (C) and 0 (A). Four
    // Ups on three lines stop at -3, and Downs stop at 2.
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, "UU", {"C", "B"}, -2},
        {{"A", "B", "C"}, "UUDD", {"C", "B", "C", "A"}, 0},
        {{"A", "B", "C"}, "UUUU", {"C", "B", "A", "-"}, -3},
        {{"A", "B", "C"}, "DDD", {"B", "C", "-"}, 2},
        {{}, "UD", {"-", "-"}, 0},
    };
    for (const auto& c : cases) {
        CommandHistory history;
        for (const auto& line : c.entered)
            history.entered(line);
        std::vector<std::string> shown;
        for (char key : c.keys) {
            auto line = key == 'U' ? history.up() : history.down();
            shown.push_back(line.value_or("-"));
        }
        EXPECT_EQ(shown, c.shown) << c.keys;
        EXPECT_EQ(history.position(), c.position) << c.keys;
    }
}

TEST(CommandHistory, AnEntryStartsTheWalkAgainFromTheNewest) {
    CommandHistory history;
    history.entered("A");
    history.entered("B");
    history.up();
    history.up();
    // Entering C resets the position from -2 to 0, so Up shows C.
    history.entered("C");
    EXPECT_EQ(history.up(), "C");
}

} // namespace
} // namespace vantrel::gui
