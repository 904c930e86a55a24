/*
 * Checks the DPI list under each rounding and the entry-to-step mapping both ways, including the
 * steps and entries just outside the ten entries.
 */
#include "gui/windows/step_dpi_pair.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(StepDpiPair, TheRoundingTellsTheTwoListsApart) {
    // Only steps 6 and 7 differ between the lists: 166.67 and 142.86 are cut down in one and
    // rounded up in the other.
    const std::vector<std::string> cut = {"1000", "500", "333", "250", "200",
                                          "166",  "142", "125", "111", "100"};
    const std::vector<std::string> rounded = {"1000", "500", "333", "250", "200",
                                              "167",  "143", "125", "111", "100"};
    EXPECT_EQ(StepDpiPair(DpiRounding::truncate).dpi_texts(), cut);
    EXPECT_EQ(StepDpiPair(DpiRounding::round).dpi_texts(), rounded);
    EXPECT_EQ(StepDpiPair(DpiRounding::round).step_texts().back(), "10");
}

TEST(StepDpiPair, EntriesAndStepsMapBothWays) {
    StepDpiPair pair(DpiRounding::truncate);
    EXPECT_EQ(pair.dpi_texts()[*StepDpiPair::entry_of_step(3)], "333");
    EXPECT_EQ(StepDpiPair::step_of_entry(7), 8); // "125"
    // Steps 0 and 12 lie outside 1 to 10; entry 10 is one past the last entry, 9.
    EXPECT_FALSE(StepDpiPair::entry_of_step(12));
    EXPECT_FALSE(StepDpiPair::entry_of_step(0));
    EXPECT_FALSE(StepDpiPair::step_of_entry(10));
}

} // namespace
} // namespace vantrel::gui
