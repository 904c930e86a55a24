/*
 * Table-driven tests for SVG length and angle parsing: each row parses its text, resolves or
 * converts it, and compares the result with a hand-worked value. Further tests cover rejected
 * text, where a scan stops, and the diagonal reference.
 */
#include "platform/geom/angle.h"
#include "platform/geom/length.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::geom {
namespace {

struct LengthCase {
    const char* name;
    const char* text;
    double ppi;
    double reference;
    double expected;
};

class LengthRule : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthRule, Resolves) {
    const LengthCase& c = GetParam();
    auto l = Length::parse(c.text);
    ASSERT_TRUE(l) << c.text;
    // The font size is 10 here, not the default 16, so 2em gives 20 and 2ex gives 10.
    EXPECT_NEAR(l->resolve(LengthContext{c.ppi, c.reference, 10.0}), c.expected, 1e-9);
}

// Expected values by hand from the SVG rule: 1in = ppi, 1pt = ppi/72, 1pc = ppi/6.
INSTANTIATE_TEST_SUITE_P(
    Rows, LengthRule,
    ::testing::Values(LengthCase{"bare_number_is_user_units", "12.5", 96, 0, 12.5},
                      LengthCase{"px_is_user_units_at_any_ppi", "3px", 1000, 0, 3},
                      LengthCase{"ten_mm_at_1000_ppi", "10mm", 1000, 0, 393.7007874015748},
                      LengthCase{"one_pt_at_1000_ppi_not_console_rule", "1pt", 1000, 0,
                                 13.888888888888889},
                      LengthCase{"one_pc_at_1000_ppi", "1pc", 1000, 0, 166.66666666666666},
                      LengthCase{"one_inch_at_96", "1in", 96, 0, 96},
                      LengthCase{"cm_at_96", "2.54cm", 96, 0, 96},
                      LengthCase{"mm_310_at_96", "310mm", 96, 0, 1171.6535433070867},
                      LengthCase{"percent_of_reference", "50%", 96, 300, 150},
                      LengthCase{"em_is_font_size", "2em", 96, 0, 20},
                      LengthCase{"ex_is_half_font_size", "2ex", 96, 0, 10},
                      LengthCase{"units_case_insensitive", "1IN", 72, 0, 72},
                      LengthCase{"surrounding_space", "  1e1mm ", 254, 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Length, RejectsWhatIsNoLength) {
    // The list covers an empty string, a unit with no number, a space before the unit, an unknown
    // unit, a malformed number, text after a unit and a lone sign.
    for (const char* bad : {"", "mm", "10 mm", "10furlong", "1..", "10mm5", "-"})
        EXPECT_FALSE(Length::parse(bad)) << bad;
}

TEST(Length, ScanStopsAfterUnit) {
    std::size_t pos = 0;
    Length l;
    // The comma stops the scan, so pos lands at 4, just after "mm", and the rest is left for the
    // caller.
    ASSERT_TRUE(scan_length("10mm,3", pos, l));
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(l, (Length{10, LengthUnit::Mm}));
    EXPECT_EQ(unit_text(l.unit), "mm");
}

TEST(Length, DiagonalReference) {
    // sqrt((9 + 16) / 2) = sqrt(12.5).
    EXPECT_DOUBLE_EQ(diagonal_reference(3, 4), std::sqrt(12.5));
}

struct AngleCase {
    const char* name;
    const char* text;
    double degrees;
};

class AngleRule : public ::testing::TestWithParam<AngleCase> {};

// Each row is checked in degrees and again in radians, against radians(degrees).
TEST_P(AngleRule, Converts) {
    auto a = Angle::parse(GetParam().text);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->to_degrees(), GetParam().degrees, 1e-12);
    EXPECT_NEAR(a->to_radians(), radians(GetParam().degrees), 1e-12);
}

// The rows show the unit factors: 100grad is 90 degrees, 0.25turn is 90, 50% is half a turn and a
// bare number is degrees.
INSTANTIATE_TEST_SUITE_P(Rows, AngleRule,
                         ::testing::Values(AngleCase{"bare_is_degrees", "90", 90},
                                           AngleCase{"deg", "45deg", 45},
                                           AngleCase{"grad", "100grad", 90},
                                           AngleCase{"rad", "3.141592653589793rad", 180},
                                           AngleCase{"turn", "0.25turn", 90},
                                           AngleCase{"percent_of_turn", "50%", 180},
                                           AngleCase{"upper_case", "1TURN", 360},
                                           AngleCase{"negative", "-0.5turn", -180}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Angle, RejectsUnknownUnit) {
    // A length unit is not an angle unit, and a unit with no number fails too.
    EXPECT_FALSE(Angle::parse("3mm"));
    EXPECT_FALSE(Angle::parse("deg"));
}

} // namespace
} // namespace vantrel::geom
