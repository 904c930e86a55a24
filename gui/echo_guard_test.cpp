/*
 * Tests that EchoGuard restores the flag's earlier value, both when guards nest and when the
 * guarded block throws.
 */
#include "gui/echo_guard.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vantrel::gui {
namespace {

TEST(EchoGuard, AnInnerGuardLeavesTheOuterOneStanding) {
    bool filling = false;
    {
        EchoGuard outer(filling);
        EXPECT_TRUE(filling);
        {
            // The inner guard saves true, so on leaving it puts back true, not false.
            EchoGuard inner(filling);
            EXPECT_TRUE(filling);
        }
        EXPECT_TRUE(filling) << "the outer write is still running";
    }
    EXPECT_FALSE(filling);
}

TEST(EchoGuard, AWriteThatThrowsClearsTheFlag) {
    bool filling = false;
    // The destructor runs during unwinding, putting back false before the exception reaches
    // EXPECT_THROW.
    EXPECT_THROW(
        {
            EchoGuard guard(filling);
            throw std::runtime_error("the control refused the value");
        },
        std::runtime_error);
    EXPECT_FALSE(filling) << "later edits would be ignored for good";
}

} // namespace
} // namespace vantrel::gui
