/*
 * Checks the console's word readers against tables of words and expected results: lengths in scene
 * units, readings that say which part of a word was used, refusal of non-finite and over-long
 * numbers, and parsing of scales, angles, colours and whole words. Lengths are read against a 310
 * mm bed so that percentages have a fixed reference, and each row reports its word on failure.
 */
#include "console/parsers.h"
#include "kernel/base/errors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace vantrel::console {
namespace {

// This is the reference for percentages: at about 39.3701 scene units per millimetre, 10% of it is
// 1220.4731 units, as the table below expects.
constexpr double BED_310_MM = 310 * geom::SCENE_UNITS_PER_MM;

TEST(ConsoleLength, WordsGiveSceneUnits) {
    struct Row {
        const char* word;
        double units;
    };
    // The rows convert 1 in to 1000 units, 1 mm to about 39.3701, 1 pt to about 1.3333 and 1 pc to
    // 16, and leave mil, px and bare numbers as they are. Words with extra text keep only the
    // first number and a known unit right after it: "x5mm" gives 5 mm, "5MM" and "5em" give a
    // plain 5, "1e" gives 1, "--3" gives -3, and "7%mm" takes 7% of the bed.
    const Row rows[] = {
        {"5", 5},           {"5mm", 196.8505},
        {"1in", 1000},      {"2.5cm", 984.2525},
        {"10%", 1220.4731}, {"-1mm", -39.3701},
        {"1e1mm", 393.701}, {"x5mm", 196.8505},
        {"abc", 0},         {"", 0},
        {"5mil", 5},        {"12pt", 15.9996},
        {"2pc", 32},        {"3px", 3},
        {"5em", 5},         {"+.5in", 500},
        {"5.mm", 196.8505}, {"1e", 1},
        {"2e+1", 20},       {"--3", -3},
        {"5MM", 5},         {"7%mm", 7 * BED_310_MM / 100},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(parse_length(row.word, BED_310_MM), row.units, 1e-3) << row.word;
}

// A word is plain when it is a number and at most a known unit; otherwise the reading says
// which part of it was used.
TEST(ConsoleLength, ReadingsTellPlainWordsFromOthers) {
    struct Row {
        const char* word;
        bool plain;
        const char* read_as;
    };
    const Row rows[] = {
        {"5", true, "5"},           {"-1.5mm", true, "-1.5mm"}, {"+.5in", true, "+.5in"},
        {"10%", true, "10%"},       {"5mil", true, "5mil"},     {"3px", true, "3px"},
        {"2e+1pc", true, "2e+1pc"}, {"1O", false, "1"},         {"5MM", false, "5"},
        {"x5mm", false, "5mm"},     {"5mm,", false, "5mm"},     {"7%mm", false, "7%"},
        {"abc", false, "0"},        {"", false, "0"},           {"info", false, "0"},
        {"5em", false, "5"},        {"--3", false, "-3"},       {"nan5", false, "5"},
    };
    for (const auto& row : rows) {
        const LengthReading reading = read_length(row.word, BED_310_MM);
        EXPECT_EQ(reading.plain, row.plain) << row.word;
        EXPECT_EQ(reading.read_as, row.read_as) << row.word;
        // The reading must carry exactly the value that parse_length gives, so the two readers
        // cannot disagree on any row.
        EXPECT_NEAR(reading.value, parse_length(row.word, BED_310_MM), 1e-12) << row.word;
    }
    EXPECT_EQ(read_as_answer("1O", read_length("1O", BED_310_MM)),
              "'1O' is not a number: read as 1");
    // Scale words follow the same plain rule: a percentage is plain, while a trailing x or a
    // length unit is not.
    EXPECT_TRUE(read_scale("50%")->plain);
    EXPECT_FALSE(read_scale("3x")->plain);
    EXPECT_FALSE(read_scale("2mm")->plain);
}

// Read by the rule these would be 0: a shape or the head at the origin.
TEST(ConsoleLength, WordsNamingNoFiniteNumberAreRefused) {
    // Every spelling of a non-finite number, with any sign or case and even with a percent sign,
    // throws a ValueError that quotes the word, from both the length reader and the scale reader.
    for (std::string word : {"nan", "NaN", "-nan", "inf", "+INF", "-Infinity", "inf%"}) {
        try {
            read_length(word, BED_310_MM);
            ADD_FAILURE() << word << " was read";
        } catch (const ValueError& error) {
            EXPECT_EQ(error.what(), "'" + word + "' is not a number");
        }
        EXPECT_THROW(read_scale(word), ValueError) << word;
    }
    // With a unit of the word's kind after it; other letters leave the word to the rule.
    for (const char* word : {"nanmm", "infin", "INFpx"})
        EXPECT_THROW(read_length(word, BED_310_MM), ValueError) << word;
    // Here the scale reader gives an empty result rather than a throw.
    EXPECT_FALSE(read_scale("nanmm")) << "mm is no unit of a scale factor";
    EXPECT_EQ(read_length("information", BED_310_MM).read_as, "0");
}

TEST(ConsoleLength, FirstNumberKeepsItsSuffix) {
    // The first number takes its sign and exponent with it, and the suffix is the run of letters
    // after it: "at-2.5e1cm,4" gives -25 with the suffix "cm".
    auto n = first_number("at-2.5e1cm,4");
    ASSERT_TRUE(n);
    EXPECT_DOUBLE_EQ(n->value, -25.0);
    EXPECT_EQ(n->suffix, "cm");
    EXPECT_FALSE(first_number("mm"));
    EXPECT_FALSE(first_number("-."));
}

// Over-long numbers once took seconds (every start inside the run was tried again), and a
// number out of range read as the digits of its exponent.
TEST(ConsoleLength, OverlongAndOutOfRangeNumbersAreRefused) {
    // A million-digit run must be refused quickly, both on its own and inside other text.
    const std::string digits(1'000'000, '7');
    for (const std::string& word :
         {digits, "x" + digits + "mm", std::string(MAX_NUMBER_LENGTH + 1, '1'), std::string("1e999"),
          std::string("-1e-400mm")})
        EXPECT_THROW(first_number(word), ValueError) << word.substr(0, 20);
    // A number exactly MAX_NUMBER_LENGTH characters long is still accepted, so the limit includes
    // that length.
    EXPECT_TRUE(first_number(std::string(MAX_NUMBER_LENGTH, '1')));
    EXPECT_FALSE(parse_real(digits));
    EXPECT_FALSE(parse_integer(digits));
}

TEST(ConsoleScale, FactorsAndPercentages) {
    struct Row {
        const char* word;
        std::optional<double> factor;
    };
    // A factor may carry a length unit and is then converted like a length: "2pt" gives about
    // 2.6666 and "1pc" gives 16.
    const Row rows[] = {{"50%", 0.5},   {"-1", -1.0}, {"2pt", 2.6666},       {"1pc", 16.0},
                        {"1.02", 1.02}, {"3x", 3.0},  {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto& row : rows) {
        auto factor = parse_scale(row.word);
        ASSERT_EQ(factor.has_value(), row.factor.has_value()) << row.word;
        if (factor) {
            EXPECT_NEAR(*factor, *row.factor, 1e-9) << row.word;
        }
    }
}

TEST(ConsoleAngle, UnitsAndBareDegrees) {
    const double quarter = std::numbers::pi / 2;
    struct Row {
        const char* word;
        std::optional<double> radians;
    };
    // "grad" also ends in "rad": read as radians it would be 100 rad, not a quarter turn.
    const Row rows[] = {
        {"90", quarter},
        {"0.25turn", quarter},
        {"100grad", quarter},
        {"100GRAD", quarter},
        {"1.5707963rad", 1.5707963},
        {"25%", quarter},
        {"90DEG", quarter},
        {"-2", -std::numbers::pi / 90},
        {"abc", std::nullopt},
        {"5em", std::nullopt},
        {"", std::nullopt},
        {"deg", std::nullopt},
    };
    // A bare number is read as degrees and a percentage as a share of a full turn, and unit names
    // match in any case, so "-2" gives -π/90 radians. A length unit such as "em" makes the word
    // invalid.
    for (const auto& row : rows) {
        auto angle = parse_angle(row.word);
        ASSERT_EQ(angle.has_value(), row.radians.has_value()) << row.word;
        if (angle) {
            EXPECT_NEAR(*angle, *row.radians, 1e-9) << row.word;
        }
    }
}

TEST(ConsoleColor, SvgColourValues) {
    EXPECT_EQ(parse_color("red")->argb(), 0xFFFF0000u);
    EXPECT_EQ(parse_color("#00ff00")->argb(), 0xFF00FF00u);
    EXPECT_EQ(parse_color("rgb(0,0,255)")->argb(), 0xFF0000FFu);
    // The outer result holds a value for "none", but that value is empty, which differs from the
    // refused word below.
    EXPECT_FALSE(parse_color("none")->has_value());
    EXPECT_FALSE(parse_color("notacolour"));
}

// Integers and reals must fill the whole word, so a fraction, a trailing letter, an empty word, a
// doubled sign and a non-finite value are all refused.
TEST(ConsoleNumbers, WholeWordsOnly) {
    EXPECT_EQ(parse_integer("12"), 12);
    EXPECT_EQ(parse_integer("+3"), 3);
    EXPECT_FALSE(parse_integer("12.5"));
    EXPECT_FALSE(parse_integer("1x"));
    EXPECT_FALSE(parse_integer(""));
    EXPECT_EQ(parse_real("-2.5"), -2.5);
    EXPECT_FALSE(parse_real("nan"));
    EXPECT_FALSE(parse_real("inf"));
    EXPECT_FALSE(parse_real("++1"));
}

} // namespace
} // namespace vantrel::console
