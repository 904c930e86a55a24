/*
 * Tests for the command tables, names, text forms and argument-shape checks, plus state_text from
 * the state module. The expected names and numbers are written out by hand rather than taken from
 * the constants. A wrong number in either the header or the table therefore shows up as a mismatch
 * with a plain literal.
 */
#include "kernel/commands.h"
#include "kernel/state.h"

#include <gtest/gtest.h>
#include <map>

namespace vantrel {
namespace {

// The maps are keyed by name, not by number, so the two names that share 203 can both be listed.
TEST(Commands, TablesHoldEveryNameWithItsNumber) {
    const std::map<std::string_view, int> spooled{
        {"COMMAND_LASER_OFF", 1},
        {"COMMAND_LASER_ON", 2},
        {"COMMAND_LASER_DISABLE", 5},
        {"COMMAND_LASER_ENABLE", 6},
        {"COMMAND_MOVE", 10},
        {"COMMAND_CUT", 11},
        {"COMMAND_WAIT", 20},
        {"COMMAND_WAIT_FINISH", 21},
        {"COMMAND_JOG", 30},
        {"COMMAND_JOG_SWITCH", 31},
        {"COMMAND_JOG_FINISH", 32},
        {"COMMAND_MODE_RAPID", 50},
        {"COMMAND_MODE_PROGRAM", 51},
        {"COMMAND_MODE_FINISHED", 52},
        {"COMMAND_PLOT", 100},
        {"COMMAND_RASTER", 101},
        {"COMMAND_SET_SPEED", 200},
        {"COMMAND_SET_POWER", 201},
        {"COMMAND_SET_PPI", 203},
        {"COMMAND_SET_PWM", 203},
        {"COMMAND_SET_STEP", 205},
        {"COMMAND_SET_OVERSCAN", 206},
        {"COMMAND_SET_D_RATIO", 207},
        {"COMMAND_SET_ACCELERATION", 208},
        {"COMMAND_SET_DIRECTION", 209},
        {"COMMAND_SET_INCREMENTAL", 210},
        {"COMMAND_SET_ABSOLUTE", 211},
        {"COMMAND_SET_POSITION", 220},
        {"COMMAND_HOME", 300},
        {"COMMAND_LOCK", 301},
        {"COMMAND_UNLOCK", 302},
        {"COMMAND_BEEP", 320},
        {"COMMAND_FUNCTION", 350},
        {"COMMAND_SIGNAL", 360},
    };
    const std::map<std::string_view, int> realtime{
        {"REALTIME_RESET", 1000},         {"REALTIME_PAUSE", 1010},
        {"REALTIME_RESUME", 1020},        {"REALTIME_STATUS", 1030},
        {"REALTIME_SAFETY_DOOR", 1040},   {"REALTIME_JOG_CANCEL", 1050},
        {"REALTIME_SPEED_PERCENT", 1060}, {"REALTIME_SPEED", 1061},
        {"REALTIME_RAPID_PERCENT", 1070}, {"REALTIME_RAPID", 1071},
        {"REALTIME_POWER_PERCENT", 1080}, {"REALTIME_POWER", 1081},
        {"REALTIME_OVERSCAN", 1091},      {"REALTIME_LASER_DISABLE", 1100},
        {"REALTIME_LASER_ENABLE", 1101},  {"REALTIME_FLOOD_COOLANT", 1210},
        {"REALTIME_MIST_COOLANT", 1220},
    };
    // The size check catches an added or dropped table entry. The lookup by name catches a
    // misspelled name, and the comparison catches a wrong number. ASSERT_* inside the lambda
    // returns only from the lambda, so a failure in the spooled check still lets the realtime
    // check run.
    auto check = [](std::span<const CommandInfo> table,
                    const std::map<std::string_view, int>& want) {
        ASSERT_EQ(table.size(), want.size());
        for (const auto& info : table) {
            auto it = want.find(info.name);
            ASSERT_NE(it, want.end()) << info.name;
            EXPECT_EQ(info.code, it->second) << info.name;
        }
    };
    check(command_table(), spooled);
    check(realtime_table(), realtime);
    // The constants themselves, for the shared number and the two ends of each range.
    EXPECT_EQ(COMMAND_SET_PWM, COMMAND_SET_PPI);
    EXPECT_EQ(COMMAND_SIGNAL, 360);
    EXPECT_EQ(REALTIME_MIST_COOLANT, 1220);
}

TEST(Commands, NamesAndTextForms) {
    // 203 resolves to the entry listed first in the spooled table.
    EXPECT_EQ(command_name(COMMAND_SET_PWM), "COMMAND_SET_PPI"); // the shared number's first name
    EXPECT_EQ(command_name(REALTIME_PAUSE), "REALTIME_PAUSE");
    // 202 is a gap between COMMAND_SET_POWER and COMMAND_SET_PPI, so it takes the UNKNOWN_COMMAND_
    // form.
    EXPECT_EQ(command_name(202), "UNKNOWN_COMMAND_202");
    EXPECT_EQ(command_text(Command(COMMAND_LASER_ON)), "COMMAND_LASER_ON");
    // The expected strings fix how repr_of prints values: an integer without a decimal point, a
    // double as written, and text in single quotes.
    EXPECT_EQ(command_text(Command(COMMAND_MOVE, {10, 20.5})), "COMMAND_MOVE(10, 20.5)");
    EXPECT_EQ(command_text(Command(COMMAND_SIGNAL, {"x", "y"})), "COMMAND_SIGNAL('x', 'y')");
}

TEST(Commands, ArgumentShapes) {
    struct Row {
        const char* name;
        Command command;
        bool fits;
    };
    // Each row is a case with its expected result. The name is printed on failure, so a failing
    // shape check points to its row.
    const Row rows[] = {
        {"bare laser on", Command(COMMAND_LASER_ON), true},
        {"laser on with a value", Command(COMMAND_LASER_ON, {1}), false},
        {"move x y", Command(COMMAND_MOVE, {1, 2}), true},
        {"move one value", Command(COMMAND_MOVE, {1}), false},
        {"move text", Command(COMMAND_MOVE, {"1", 2}), false},
        {"home bare", Command(COMMAND_HOME), true},
        {"home x y", Command(COMMAND_HOME, {0, 0}), true},
        {"home one value", Command(COMMAND_HOME, {0}), false},
        {"pwm power", Command(COMMAND_SET_PWM, {500}), true},
        {"d ratio nothing", Command(COMMAND_SET_D_RATIO, {Value()}), true},
        {"directions", Command(COMMAND_SET_DIRECTION, {0, 0, 1, 1}), true},
        {"function", Command(COMMAND_FUNCTION, {Value::function([] {})}), true},
        {"function not callable", Command(COMMAND_FUNCTION, {1}), false},
        {"signal code and values", Command(COMMAND_SIGNAL, {"spooler;queue", 2}), true},
        {"signal without code", Command(COMMAND_SIGNAL, {2}), false},
        {"realtime values", Command(REALTIME_SPEED, {50}), true},
        {"unknown code", Command(202), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(command_args_fit(row.command), row.fits) << row.name;
}

TEST(States, TextsOfEveryStateAndNoneForGaps) {
    const std::pair<int, const char*> rows[] = {
        {STATE_UNKNOWN, "Unknown"}, {STATE_INITIALIZE, "Unstarted"},
        {STATE_IDLE, "Idle"},       {STATE_ACTIVE, "Active"},
        {STATE_BUSY, "Busy"},       {STATE_PAUSE, "Pause"},
        {STATE_END, "Finished"},    {STATE_WAIT, "Waiting"},
        {STATE_TERMINATE, "Abort"},
    };
    for (auto [state, text] : rows)
        EXPECT_EQ(state_text(state), std::optional<std::string_view>(text)) << state;
    // Numbers with no state behind them must yield an empty optional, not an empty string.
    for (int gap : {6, 8, 9, 11, -2})
        EXPECT_FALSE(state_text(gap)) << gap;
}

} // namespace
} // namespace vantrel
