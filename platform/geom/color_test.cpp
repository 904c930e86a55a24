/*
 * Tests Color through gtest. A parameterised table pairs colour texts with their expected packed
 * values, and a list holds texts that must not parse. Single cases cover hex lengths,
 * currentColor, packing, text forms, integer storage, opacity folding, distance, the keyword table
 * and extreme numbers.
 */
#include "platform/geom/color.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel::geom {
namespace {

// One row: name becomes the test-name suffix, text is parsed, and expected is compared with
// to_int().
struct ColorCase {
    const char* name;
    const char* text;
    std::int64_t expected; // packed ARGB, -1 for no value
};

class ColorParse : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorParse, Packs) {
    // A distinct current colour lets the currentColor row show that the argument is what comes
    // back.
    auto c = Color::parse(GetParam().text, Color::from_argb(0xff123456));
    ASSERT_TRUE(c) << GetParam().text;
    // Comparing to_int() checks the value and whether it has one at once, since a colour without
    // value gives -1.
    EXPECT_EQ(c->to_int(), GetParam().expected) << std::hex << c->to_int();
}

// Values by hand from CSS Color 3 (percent x 2.55 and alpha x 255, rounded halves to even;
// hsl by the CSS algorithm).
INSTANTIATE_TEST_SUITE_P(
    Rows, ColorParse,
    ::testing::Values(ColorCase{"hex3", "#f0a", 0xffff00aa},
                      ColorCase{"hex4_alpha_last", "#f0a8", 0x88ff00aa},
                      ColorCase{"hex6", "#12AbeF", 0xff12abef},
                      ColorCase{"hex8_alpha_last", "#11223380", 0x80112233},
                      ColorCase{"rgb_integers", "rgb(255, 128, 0)", 0xffff8000},
                      ColorCase{"rgb_percent", "rgb(100%, 50%, 0%)", 0xffff8000},
                      ColorCase{"rgb_clamped", "rgb(300, -20, 12)", 0xffff000c},
                      ColorCase{"rgb_spaces_slash", "rgb(1 2 3 / 50%)", 0x80010203},
                      ColorCase{"rgba_alpha_real", "rgba(0,0,255,0.5)", 0x800000ff},
                      ColorCase{"rgba_alpha_zero", "rgba(10,20,30,0)", 0x000a141e},
                      ColorCase{"rgb_function_case", "RGB(1,2,3)", 0xff010203},
                      ColorCase{"hsl_red", "hsl(0, 100%, 50%)", 0xffff0000},
                      ColorCase{"hsl_green", "hsl(120, 100%, 25%)", 0xff008000},
                      ColorCase{"hsl_blue_negative_hue", "hsl(-120, 100%, 50%)", 0xff0000ff},
                      ColorCase{"hsl_grey", "hsl(0, 0%, 50%)", 0xff808080},
                      ColorCase{"hsl_hue_turn", "hsl(0.5turn, 100%, 50%)", 0xff00ffff},
                      ColorCase{"hsla", "hsla(240, 100%, 50%, 0.25)", 0x400000ff},
                      ColorCase{"keyword", "cornflowerblue", 0xff6495ed},
                      ColorCase{"keyword_case", "DarkSlateGrey", 0xff2f4f4f},
                      ColorCase{"keyword_spaces", "  red ", 0xffff0000},
                      ColorCase{"none_has_no_value", "none", -1},
                      ColorCase{"transparent_is_valued_zero", "transparent", 0},
                      ColorCase{"current_color", "currentColor", 0xff123456}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Color, RejectsNonColours) {
    // These fail for different reasons: wrong hex length or digits, too few or too many arguments,
    // a missing ')', a unit on an rgb channel, a percentage hue, an unknown word, an unsupported
    // function and a trailing separator.
    for (const char* bad :
         {"", "#", "#12", "#12345", "#1234567", "#ggg", "rgb(1,2)", "rgb(1,2,3,4,5)", "rgb(1,2,3",
          "rgb(1mm,2,3)", "hsl(1%,2%,3%)", "notacolour", "url(#a)", "rgb(1,2,3,)"})
        EXPECT_FALSE(Color::parse(bad)) << bad;
}

// Only 3, 4, 6 and 8 hex digits are colours; a longer run once wrote past the digit buffer.
TEST(Color, HexDigitCounts) {
    // Lengths up to 4000 go through the length check that parse_hex makes before filling its
    // eight-slot buffer.
    for (std::size_t digits : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 4000}) {
        const std::string text = "#" + std::string(digits, 'f');
        const bool valid = digits == 3 || digits == 4 || digits == 6 || digits == 8;
        EXPECT_EQ(Color::parse(text).has_value(), valid) << digits << " digits";
    }
}

// Without a second argument parse passes none(), so currentColor still parses but gives a colour
// without value.
TEST(Color, CurrentColorDefaultsToNoValue) {
    auto c = Color::parse("currentcolor");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->has_value());
}

TEST(Color, Packing) {
    Color c = Color::from_rgb(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.argb(), 0x44112233u);
    EXPECT_EQ(c.alpha(), 0x44);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x22);
    EXPECT_EQ(c.blue(), 0x33);
    EXPECT_FALSE(Color().has_value());
    // Both have argb() == 0 but differ in has_value, and operator== compares both.
    EXPECT_NE(Color(), Color::from_argb(0));
}

TEST(Color, TextForms) {
    EXPECT_EQ(Color::from_rgb(255, 0, 16).to_text(), "#ff0010");
    // to_text puts alpha first, while to_css_text puts it last.
    EXPECT_EQ(Color::from_rgb(255, 0, 16, 128).to_text(), "#80ff0010");
    EXPECT_EQ(Color::from_rgb(255, 0, 16, 128).to_rgb_text(), "#ff0010");
    EXPECT_EQ(Color::from_rgb(255, 0, 16, 128).to_css_text(), "#ff001080");
    EXPECT_EQ(Color().to_text(), "none");
    EXPECT_EQ(Color().to_rgb_text(), "none");
    // The round trip through to_css_text keeps every bit, including alpha 0 and alpha 0x01.
    for (std::uint32_t v : {0xff000000u, 0x00000000u, 0x80ff0010u, 0xffabcdefu, 0x01020304u})
        EXPECT_EQ(Color::parse(Color::from_argb(v).to_css_text()), Color::from_argb(v));
}

TEST(Color, IntegerRoundTrip) {
    for (std::uint32_t v : {0u, 1u, 0xffffffffu, 0x80000000u, 0x7fffffffu, 0xff0000ffu}) {
        Color c = Color::from_argb(v);
        EXPECT_EQ(Color::from_int(c.to_int()), c);
        // Valued colours map into 0..0xffffffff, so only a colour without value yields a negative
        // number.
        EXPECT_GE(c.to_int(), 0);
    }
    EXPECT_EQ(Color::from_int(Color().to_int()), Color());
    // A 32-bit store hands back 0x80112233 as a negative number.
    EXPECT_EQ(Color::from_int(static_cast<std::int32_t>(0x80112233u)),
              Color::from_argb(0x80112233u));
}

TEST(Color, OpacityFolding) {
    Color red = Color::from_rgb(255, 0, 0);
    EXPECT_EQ(red.with_opacity(0.5).alpha(), 128); // 127.5 halves to even
    // First fold: 1.0 × 0.5 × 255 = 127.5, rounded to 128; second: 128/255 × 0.5 × 255 = 64.
    EXPECT_EQ(red.with_opacity_folded(0.5).with_opacity_folded(0.5).alpha(), 64);
    // Opacity above 1 is clamped, so alpha stays 255.
    EXPECT_EQ(red.with_opacity(2).alpha(), 255);
    EXPECT_FALSE(Color().with_opacity(0.5).has_value());
    EXPECT_DOUBLE_EQ(red.opacity(), 1.0);
}

TEST(Color, RgbDistance) {
    Color white = Color::from_rgb(255, 255, 255);
    // The channel differences are 30, 40 and 0, and alpha 0 is ignored: 900 + 1600 = 2500, whose
    // square root is 50.
    Color c = Color::from_rgb(255 - 30, 255 - 40, 255, 0);
    EXPECT_EQ(white.rgb_distance_squared(c), 2500);
    EXPECT_DOUBLE_EQ(white.rgb_distance(c), 50.0);
}

// Looking up every row by its own name also shows the table is ordered as the binary search needs.
TEST(Color, KeywordTable) {
    EXPECT_EQ(named_colors_end() - named_colors_begin(), 147);
    for (const NamedColor* n = named_colors_begin(); n != named_colors_end(); ++n) {
        auto c = color_by_name(n->name);
        ASSERT_TRUE(c) << n->name;
        EXPECT_TRUE(c->is_opaque());
    }
    EXPECT_EQ(color_by_name("grey"), color_by_name("gray"));
    EXPECT_EQ(color_by_name("aqua"), color_by_name("cyan"));
}

} // namespace
} // namespace vantrel::geom

namespace vantrel::geom {
namespace {

// Huge inputs must stay in byte range: the 1e308turn hue still yields a valued colour, and rgb
// clamps 1e308 and 1e308% to 255 and -1e308 to 0.
TEST(Color, ExtremeNumbersStayInRange) {
    auto c = Color::parse("hsl(1e308turn, 100%, 50%)");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->has_value());
    EXPECT_EQ(Color::parse("rgb(1e308, -1e308, 1e308%)"), Color::from_rgb(255, 0, 255));
}

} // namespace
} // namespace vantrel::geom
