/*
 * Checks each alignment test's command list by its text form with the default inputs, and checks
 * how millimetres round to scene units.
 */
#include "gui/windows/alignment_tests.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Gives the command_text of each command in order, so whole lists compare as strings.
std::vector<std::string> texts(const std::vector<Command>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(command_text(c));
    return out;
}

TEST(AlignmentTests, EachTestIsItsFixedCommandList) {
    const std::vector<std::string> pulse_02 = {"COMMAND_WAIT_FINISH", "COMMAND_LASER_ON",
                                               "COMMAND_WAIT(0.2)", "COMMAND_LASER_OFF"};
    // Joins the parts into one list, so a pulse is written once and placed between fixed commands.
    auto with_pulses = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const AlignmentInputs in; // 180 mm, 220 mm, powers 180, 180, 200
    EXPECT_EQ(texts(alignment_commands(AlignmentTest::vertical_line, in)),
              (std::vector<std::string>{
                  "COMMAND_HOME", "COMMAND_MODE_RAPID", "COMMAND_SET_ABSOLUTE",
                  "COMMAND_SET_SPEED(35.0)", "COMMAND_SET_POWER(180)", "COMMAND_MODE_PROGRAM",
                  "COMMAND_CUT(0, 7087)", "COMMAND_MODE_RAPID", "COMMAND_UNLOCK"}));
    // Index 6 is the single CUT, and 220 mm is 8661 units.
    EXPECT_EQ(texts(alignment_commands(AlignmentTest::horizontal_line, in))[6],
              "COMMAND_CUT(8661, 0)");
    EXPECT_EQ(texts(alignment_commands(AlignmentTest::vertical_near_far, in)),
              with_pulses({{"COMMAND_HOME", "COMMAND_SET_ABSOLUTE", "COMMAND_MODE_RAPID"},
                           pulse_02,
                           {"COMMAND_MODE_RAPID", "COMMAND_MOVE(0, 7087)"},
                           pulse_02}));
    const auto square = texts(alignment_commands(AlignmentTest::square, in));
    // The first four commands match the line test; from SET_POWER on, the square differs.
    EXPECT_EQ(std::vector<std::string>(square.begin() + 4, square.end()),
              (std::vector<std::string>{
                  "COMMAND_SET_POWER(200)", "COMMAND_MODE_PROGRAM", "COMMAND_LASER_ON",
                  "COMMAND_MOVE(0, 7087)", "COMMAND_MOVE(8661, 7087)", "COMMAND_MOVE(8661, 0)",
                  "COMMAND_MOVE(0, 0)", "COMMAND_MODE_RAPID", "COMMAND_UNLOCK"}));
    const auto corners = texts(alignment_commands(AlignmentTest::four_corners, in));
    // Three setup commands, four pulses of four commands each, and three moves.
    ASSERT_EQ(corners.size(), 3u + 4 * 4 + 3);
    // Five from the end is the move to the last corner, (x, 0), which its pulse follows.
    EXPECT_EQ(corners[corners.size() - 5], "COMMAND_MOVE(8661, 0)");
    EXPECT_EQ(corners[corners.size() - 2], "COMMAND_WAIT(0.1)");
    EXPECT_EQ(corners.back(), "COMMAND_LASER_OFF");
}

TEST(AlignmentTests, DistancesRoundToWholeSceneUnits) {
    AlignmentInputs in;
    in.vertical_mm = 10; // 393.701
    in.horizontal_mm = 400;
    // 394 is 393.701 rounded to the nearest whole unit, and 400 mm gives 15748.
    EXPECT_EQ(command_text(alignment_commands(AlignmentTest::vertical_line, in)[6]),
              "COMMAND_CUT(0, 394)");
    EXPECT_EQ(command_text(alignment_commands(AlignmentTest::horizontal_line, in)[6]),
              "COMMAND_CUT(15748, 0)");
}

} // namespace
} // namespace vantrel::gui
