/*
 * Table-driven test of the row checks: each case pairs a check with a given value and the value it
 * must keep, or nothing when it must refuse. A text may come back as a number ("12.5" becomes
 * 12.5, "5" becomes the integer 5) or stay text ("5%").
 */
#include "gui/windows/row_checks.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(RowChecks, RefuseWhatTheRestOfTheProgramCannotUse) {
    struct Case {
        // The check under test, called through a plain function pointer so that all three checks
        // fit one table.
        std::optional<Value> (*check)(const Value&);
        Value given;
        std::optional<Value> kept;
    };
    const Case cases[] = {
        {speed_check, Value("12.5"), Value(12.5)},
        {speed_check, Value(600.0), Value(600.0)},
        {speed_check, Value("12.5x"), std::nullopt},
        {speed_check, Value("0"), std::nullopt},
        {speed_check, Value(-3.0), std::nullopt},
        {speed_check, Value("inf"), std::nullopt},
        {speed_check, Value(true), std::nullopt},
        {overscan_check, Value("5"), Value(std::int64_t{5})},
        {overscan_check, Value(std::int64_t{20}), Value(std::int64_t{20})},
        {overscan_check, Value("5%"), Value("5%")},
        {overscan_check, Value("2.5%"), Value("2.5%")},
        {overscan_check, Value("5.5"), std::nullopt},
        {overscan_check, Value("x%"), std::nullopt},
        {overscan_check, Value("%"), std::nullopt},
        {overscan_check, Value(""), std::nullopt},
        {rotary_scale_check, Value("1.5"), Value(1.5)},
        {rotary_scale_check, Value("-1"), Value(-1.0)},
        {rotary_scale_check, Value("0"), std::nullopt},
        {rotary_scale_check, Value(0.0), std::nullopt},
        {rotary_scale_check, Value("1.5a"), std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels a failing case by its text; values that are not text have none to print, so they
        // are all labelled "number".
        SCOPED_TRACE(::testing::PrintToString(c.given.is_text() ? c.given.as_text() : "number"));
        EXPECT_EQ(c.check(c.given), c.kept);
    }
}

} // namespace
} // namespace vantrel::gui
