/*
 * Table tests pin the text forms. Each FormCase value goes through both str_of and repr_of. A
 * second table checks where real_repr switches between fixed and exponent layout. format_text is
 * checked conversion by conversion, including a format with a missing argument.
 */
#include "kernel/base/textform.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// One table row; name also becomes the generated test's suffix, so it has to be a unique, valid
// test name.
struct FormCase {
    const char* name;
    Value value;
    const char* str;
    const char* repr;
};

class TextForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(TextForms, StrAndRepr) {
    EXPECT_EQ(str_of(GetParam().value), GetParam().str);
    EXPECT_EQ(repr_of(GetParam().value), GetParam().repr);
}

// The colour rows trace the packing. 0xff0000ff has alpha ff, so it prints as #0000ff. 0x80ff0000
// has alpha 80, so that byte moves to the end as #ff000080.
INSTANTIATE_TEST_SUITE_P(
    Base, TextForms,
    ::testing::Values(FormCase{"none", Value(), "None", "None"},
                      FormCase{"bool", Value(true), "True", "True"},
                      FormCase{"int", Value(-42), "-42", "-42"},
                      FormCase{"whole_real_keeps_point", Value(600.0), "600.0", "600.0"},
                      FormCase{"shortest_digits", Value(0.1), "0.1", "0.1"},
                      FormCase{"text_quoted_only_in_repr", Value("abc"), "abc", "'abc'"},
                      FormCase{"list", Value::list({1, "a", 2.0}), "[1, 'a', 2.0]", "[1, 'a', 2.0]"},
                      FormCase{"one_tuple", Value::tuple({1}), "(1,)", "(1,)"},
                      FormCase{"tuple", Value::tuple({"x", Value()}), "('x', None)", "('x', None)"},
                      FormCase{"empty_tuple", Value::tuple({}), "()", "()"},
                      FormCase{"colour_opaque", Value(Color{0xff0000ff}), "#0000ff", "#0000ff"},
                      FormCase{"colour_alpha", Value(Color{0x80ff0000}), "#ff000080", "#ff000080"},
                      FormCase{"bytes", Value(Bytes{'a', 0, '\''}), "b'a\\x00\\''", "b'a\\x00\\''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealRepr, LayoutMatchesTheListings) {
    struct Row {
        double value;
        const char* text;
    };
    // 1e16 is where output turns to exponent form, while 9999999999999998.0 just below it stays
    // fixed with its .0; small values stay fixed at 1e-4 but not at 1.5e-5, whose exponent keeps
    // two digits.
    for (auto [value, text] : {Row{1e16, "1e+16"}, Row{9999999999999998.0, "9999999999999998.0"},
                               Row{1e-4, "0.0001"}, Row{1.5e-5, "1.5e-05"}, Row{-0.0, "-0.0"},
                               Row{123456.789, "123456.789"}, Row{1e100, "1e+100"},
                               Row{39.3701, "39.3701"}})
        EXPECT_EQ(real_repr(value), text) << value;
}

TEST(FormatText, Conversions) {
    EXPECT_EQ(format_text("Suspended Signal: %s for %s", {"x", Value::tuple({1})}),
              "Suspended Signal: x for (1,)");
    // %d truncates 7.9 to 7, %5.2f pads 3.14 to width five, %-4s pads ab on the right, %03d pads 5
    // with zeros and %x prints 255 as ff.
    EXPECT_EQ(format_text("%d|%5.2f|%-4s|%03d|%x|%%", {7.9, 3.14159, "ab", 5, 255}),
              "7| 3.14|ab  |005|ff|%");
    EXPECT_EQ(format_text("%f", {1}), "1.000000");
    EXPECT_EQ(format_text("%g", {0.5}), "0.5");
    EXPECT_EQ(format_text("%s and %s", {"one"}), "one and %s") << "missing argument left as written";
    EXPECT_EQ(format_text("%r", {"q"}), "'q'");
}

} // namespace
} // namespace vantrel
