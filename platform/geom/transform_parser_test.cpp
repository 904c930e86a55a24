/*
 * Checks parse_transform against a table of accepted transform lists and their matrices, and a
 * table of rejected texts with the offset each ParseError must report. Two single tests check that
 * matrix text and rotation listings read back. Accepted rows share one context, so unit and
 * percent rows carry numbers worked out at 1000 units per inch. Matrices are compared entry by
 * entry within 1e-9, because rotation and unit conversion go through floating-point trigonometry
 * and division.
 */
#include "platform/geom/parse_error.h"
#include "platform/geom/transform_parser.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::geom {
namespace {

struct TransformCase {
    const char* name;
    const char* text;
    Matrix expected;
};

class TransformList : public ::testing::TestWithParam<TransformCase> {};

// The tolerance is absolute, so translations in the thousands, such as 155 * 39.37, must still
// agree to nine decimal places.
void expect_near(const Matrix& m, const Matrix& n) {
    EXPECT_NEAR(m.a, n.a, 1e-9);
    EXPECT_NEAR(m.b, n.b, 1e-9);
    EXPECT_NEAR(m.c, n.c, 1e-9);
    EXPECT_NEAR(m.d, n.d, 1e-9);
    EXPECT_NEAR(m.e, n.e, 1e-9);
    EXPECT_NEAR(m.f, n.f, 1e-9);
}

TEST_P(TransformList, Parses) {
    // 1000 units per inch; % of x against 310 mm, of y against 210 mm (the default bed).
    TransformContext ctx{1000, 310 * 39.37, 210 * 39.37};
    // Example: translate(10mm) at 1000 per inch gives 10 / 25.4 * 1000 = 393.7007874015748, and
    // 50% of a width of 310 * 39.37 gives 155 * 39.37.
    expect_near(parse_transform(GetParam().text, ctx), GetParam().expected);
}

// cos 45° and sin 45°, the entries for rotate(50grad), since a full turn is 400 grad.
const double s2 = std::sqrt(0.5);

// Worked rows: scale(2,3,10,10) is translate(10,10) scale(2,3) translate(-10,-10), so e = 10 -
// 2*10 = -10 and f = 10 - 3*10 = -20. rotate(90 10 0) gives e = 10 - (0*10 + -1*0) = 10 and f = 0
// - (1*10 + 0*0) = -10. In "scale(2),translate(10,0)" the translation is applied first and then
// scaled, so e = 20. In "translate(7-3)" the minus sign starts a second number.
INSTANTIATE_TEST_SUITE_P(
    Rows, TransformList,
    ::testing::Values(
        TransformCase{"empty_is_identity", "", Matrix()},
        TransformCase{"none_is_identity", " none ", Matrix()},
        TransformCase{"matrix", "matrix(1 2 3 4 5 6)", Matrix(1, 2, 3, 4, 5, 6)},
        TransformCase{"matrix_commas", "matrix(1,2,3,4,5,6)", Matrix(1, 2, 3, 4, 5, 6)},
        TransformCase{"translate_one", "translate(7)", Matrix(1, 0, 0, 1, 7, 0)},
        TransformCase{"translate_two", "translate(7,-3)", Matrix(1, 0, 0, 1, 7, -3)},
        TransformCase{"translate_compact_signs", "translate(7-3)", Matrix(1, 0, 0, 1, 7, -3)},
        TransformCase{"translate_mm_at_1000", "translate(10mm, 0)",
                      Matrix(1, 0, 0, 1, 393.7007874015748, 0)},
        TransformCase{"translate_percent_of_bed", "translate(50%, 10%)",
                      Matrix(1, 0, 0, 1, 155 * 39.37, 21 * 39.37)},
        TransformCase{"scale_one", "scale(2)", Matrix(2, 0, 0, 2, 0, 0)},
        TransformCase{"scale_two", "scale(2, -1)", Matrix(2, 0, 0, -1, 0, 0)},
        TransformCase{"scale_about_point", "scale(2,3,10,10)", Matrix(2, 0, 0, 3, -10, -20)},
        TransformCase{"scale_about_point_dialog_example", "scale(1.49, 1, 100, 200)",
                      Matrix(1.49, 0, 0, 1, 100 - 149, 0)},
        TransformCase{"rotate_degrees", "rotate(90)", Matrix(0, 1, -1, 0, 0, 0)},
        TransformCase{"rotate_turn", "rotate(0.25turn)", Matrix(0, 1, -1, 0, 0, 0)},
        TransformCase{"rotate_rad", "rotate(3.141592653589793rad)", Matrix(-1, 0, 0, -1, 0, 0)},
        TransformCase{"rotate_grad", "rotate(50grad)", Matrix(s2, s2, -s2, s2, 0, 0)},
        TransformCase{"rotate_about", "rotate(90 10 0)", Matrix(0, 1, -1, 0, 10, -10)},
        TransformCase{"skew_x", "skewX(45)", Matrix(1, 0, 1, 1, 0, 0)},
        TransformCase{"skew_y", "skewY(45)", Matrix(1, 1, 0, 1, 0, 0)},
        TransformCase{"list_applies_right_first", "translate(10,0) scale(2)",
                      Matrix(2, 0, 0, 2, 10, 0)},
        TransformCase{"list_with_commas", "scale(2),translate(10,0)", Matrix(2, 0, 0, 2, 20, 0)},
        TransformCase{"no_separator_between_functions", "scale(2)translate(1)",
                      Matrix(2, 0, 0, 2, 2, 0)},
        TransformCase{"case_insensitive_names", "SKEWX(0) Translate(1)", Matrix(1, 0, 0, 1, 1, 0)},
        TransformCase{"spaces_everywhere", "  rotate ( 0 )\n\ttranslate ( 1 , 2 ) ",
                      Matrix(1, 0, 0, 1, 1, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// offset is the byte index in text where the fault is reported.
struct BadCase {
    const char* name;
    const char* text;
    std::size_t offset;
};

class BadTransform : public ::testing::TestWithParam<BadCase> {};

// The table shows where each fault points. An unknown name points at the name (13 in "translate(1)
// spin(3)"). A missing parenthesis or a bad number points at the character found instead. An
// unclosed list points at the end of the text. A unit error points at the start of its argument.
// An empty argument points at the character after the comma. A count below a function's largest
// arity points at offset 0, the function name, while a count above it points at the first extra
// argument (19, the seventh number of matrix).
TEST_P(BadTransform, FailsWithOffset) {
    try {
        parse_transform(GetParam().text);
        // FAIL returns from the test body, so a text that parses never reaches the catch.
        FAIL() << "parsed " << GetParam().text;
    } catch (const ParseError& e) {
        EXPECT_EQ(e.offset(), GetParam().offset) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadTransform,
                         ::testing::Values(BadCase{"unknown_function", "translate(1) spin(3)", 13},
                                           BadCase{"missing_paren", "scale 2", 6},
                                           BadCase{"unclosed", "scale(2", 7},
                                           BadCase{"not_a_number", "scale(x)", 6},
                                           BadCase{"matrix_arity", "matrix(1 2 3)", 0},
                                           BadCase{"scale_arity_three", "scale(1 2 3)", 0},
                                           BadCase{"rotate_arity_two", "rotate(1 2)", 0},
                                           BadCase{"unit_on_scale", "scale(2mm)", 6},
                                           BadCase{"length_unit_on_angle", "rotate(2mm)", 7},
                                           BadCase{"unknown_unit", "translate(1furlong)", 10},
                                           BadCase{"trailing_comma", "translate(1,)", 12},
                                           BadCase{"double_comma", "translate(1,,2)", 12},
                                           BadCase{"too_many", "matrix(1 2 3 4 5 6 7)", 19}),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison is exact, so to_svg must write enough digits for 1/3, -2.5e-7 and 5e20 to parse
// back to the same doubles.
TEST(Transform, MatrixTextReadsBack) {
    Matrix m{0.1, -2.5e-7, 1.0 / 3.0, 4, 5e20, -6};
    EXPECT_EQ(parse_transform(m.to_svg()), m);
}

TEST(Transform, RotateTurnListingReadsBack) {
    // The console lists rotations as "rotate(%fturn)".
    Matrix m = parse_transform("rotate(0.125000turn)");
    // 0.125 turn is 45°, which is pi/4 radians.
    EXPECT_NEAR(m.rotation_angle(), std::numbers::pi / 4, 1e-15);
}

} // namespace
} // namespace vantrel::geom
