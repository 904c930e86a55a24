/*
 * Checks the lines EchoLimiter yields for a long burst and a short one.
 */
#include "devices/laser/echo_limiter.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::laser {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(EchoLimiter, ABurstShowsItsFirstPiecesACountAndItsLast) {
    EchoLimiter echo;
    std::vector<std::string> shown;
    for (int i = 0; i < 1000; ++i)
        for (auto& line : echo.piece(fmt::format("p{}", i)))
            shown.push_back(line);
    EXPECT_TRUE(echo.holding());
    for (auto& line : echo.end_burst())
        shown.push_back(line);
    // p0 to p3 are shown and p4 to p999 are hidden (996 pieces). p999 is printed, so the count is
    // 995, covering 6 x 2 + 90 x 3 + 899 x 4 = 3878 characters.
    EXPECT_THAT(shown,
                ElementsAre("--> p0", "--> p1", "--> p2", "--> p3",
                            "--> ... 995 more pieces (3878 characters) not shown ...", "--> p999"));
    // The next burst starts afresh.
    EXPECT_THAT(echo.piece("again"), ElementsAre("--> again"));
}

TEST(EchoLimiter, ShortBurstsAreShownWhole) {
    EchoLimiter echo;
    for (int i = 0; i < 5; ++i)
        (void)echo.piece("x");
    // The fifth piece is the only hidden one, so no count line appears.
    EXPECT_THAT(echo.end_burst(), ElementsAre("--> x")) << "one hidden piece is shown, not counted";
    EXPECT_FALSE(echo.holding());
    EXPECT_THAT(echo.end_burst(), IsEmpty());
}

} // namespace
} // namespace vantrel::laser
