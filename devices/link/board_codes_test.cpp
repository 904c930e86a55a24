/*
 * Checks direction_letters against a table of axis settings and direction_bits against a few flag
 * combinations, with each table row reported under its own name.
 */
#include "devices/link/board_codes.h"

#include <gtest/gtest.h>
#include <ostream>

namespace vantrel::link {
namespace {

struct LettersCase {
    const char* name;
    bool swap_xy, flip_x, flip_y;
    const char* right_left_top_bottom;

    // Makes gtest print a failing row by its name instead of its raw bytes.
    friend void PrintTo(const LettersCase& row, std::ostream* out) { *out << row.name; }
};

class Letters : public ::testing::TestWithParam<LettersCase> {};

TEST_P(Letters, FollowTheAxisSettings) {
    const LettersCase& c = GetParam();
    const DirectionLetters l = direction_letters(c.swap_xy, c.flip_x, c.flip_y);
    // Joining the four letters in right, left, top, bottom order gives one string to compare per
    // row.
    EXPECT_EQ(l.right + l.left + l.top + l.bottom, c.right_left_top_bottom);
}

// For the last row, swapping gives R L T B, flipping x exchanges right and left to L R, and
// flipping y exchanges top and bottom to B T, hence "LRBT". Test names come from the row names, so
// they must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Settings, Letters,
                         ::testing::Values(LettersCase{"Plain", false, false, false, "BTLR"},
                                           LettersCase{"Swapped", true, false, false, "RLTB"},
                                           LettersCase{"FlippedX", false, true, false, "TBLR"},
                                           LettersCase{"FlippedY", false, false, true, "BTRL"},
                                           // The flips act on the swapped letters.
                                           LettersCase{"SwappedAndFlippedBoth", true, true, true,
                                                       "LRBT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectionBits, DeclareOnlyTheDirectionsAsked) {
    // The start bits never appear in the result.
    EXPECT_EQ(direction_bits(false, false, false, false), 0);
    EXPECT_EQ(direction_bits(true, false, true, false), DIRECTION_FLAG_LEFT | DIRECTION_FLAG_X);
    EXPECT_EQ(direction_bits(false, true, false, true), DIRECTION_FLAG_TOP | DIRECTION_FLAG_Y);
}

} // namespace
} // namespace vantrel::link
