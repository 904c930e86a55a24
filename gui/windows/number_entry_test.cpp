/*
 * Checks what read_number_entry decides for typed text against a NumberRange, the note
 * number_entry_note writes for each verdict (also through a translated pattern), and how
 * number_text formats a number.
 */
#include "gui/windows/number_entry.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using V = NumberVerdict;

// What a user may type into a number field, read by each kind of field: the bed height
// (whole millimetres from 1 to 4000, a decimal cut), a jog distance (a decimal from 0), and
// Move To (a whole number with no bounds).
TEST(NumberEntryTest, EveryTextIsTakenCutOrRefused) {
    // The bed field cuts decimals, so "310.7" comes back as Cut with 310 instead of being refused,
    // while "0.5" still falls below the minimum of 1.
    const NumberRange bed{.min = 1, .max = 4000, .whole = true, .cut = true};
    const NumberRange jog{.min = 0, .max = 10000};
    // With no min or max, only the whole-number rule and the 64-bit integer limits apply:
    // -9223372036854775808 just fits and 9.3e18 does not. That is why "99999999999999999999" is
    // TooLarge here but OutOfRange on the bounded bed field.
    const NumberRange move{.whole = true};
    struct Case {
        const char* text;
        const NumberRange& range;
        V verdict;
        double value;
    };
    // Every refused text expects a value of 0. Surrounding spaces and a leading plus are accepted;
    // commas, trailing letters, "inf" and "nan" are not. On the jog field, "-0" and the
    // underflowing "1e-400" are both taken as 0.
    const Case cases[] = {
        {"400", bed, V::Taken, 400},
        {" 400 ", bed, V::Taken, 400},
        {"+400", bed, V::Taken, 400},
        {"310.7", bed, V::Cut, 310},
        {"4000.9", bed, V::Cut, 4000},
        {"1e3", bed, V::Taken, 1000},
        {"", bed, V::Empty, 0},
        {"   ", bed, V::Empty, 0},
        {"abc", bed, V::NotANumber, 0},
        {"12x", bed, V::NotANumber, 0},
        {"1,5", bed, V::NotANumber, 0},
        {"+-4", bed, V::NotANumber, 0},
        {"inf", bed, V::NotANumber, 0},
        {"nan", jog, V::NotANumber, 0},
        {"-5", bed, V::OutOfRange, 0},
        {"0.5", bed, V::OutOfRange, 0},
        {"4001", bed, V::OutOfRange, 0},
        {"99999999999999999999", bed, V::OutOfRange, 0},
        {"12.5", jog, V::Taken, 12.5},
        {"-0", jog, V::Taken, 0},
        {"1e-400", jog, V::Taken, 0},
        {"-0.001", jog, V::OutOfRange, 0},
        {"1e999", jog, V::TooLarge, 0},
        {"-12", move, V::Taken, -12},
        {"12.5", move, V::NotWhole, 0},
        {"-9223372036854775808", move, V::Taken, -9223372036854775808.0},
        {"99999999999999999999", move, V::TooLarge, 0},
        {"-99999999999999999999", move, V::TooLarge, 0},
        {"9.3e18", move, V::TooLarge, 0},
    };
    for (const auto& c : cases) {
        // Names the text in any failure, since one loop runs every case.
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const NumberEntry entry = read_number_entry(c.text, c.range);
        EXPECT_EQ(entry.verdict, c.verdict);
        EXPECT_EQ(entry.value, c.value);
        // A Cut entry counts as taken like a Taken one, but it still gets a note, so every verdict
        // except Taken explains itself.
        EXPECT_EQ(entry.taken(), c.verdict == V::Taken || c.verdict == V::Cut);
        EXPECT_EQ(number_entry_note(c.text, entry, c.range).empty(), c.verdict == V::Taken);
    }
}

TEST(NumberEntryTest, TheNoteSaysWhatWasTypedAndTheBounds) {
    const NumberRange bed{.min = 1, .max = 4000, .whole = true, .cut = true};
    const auto note = [&](const char* text, const NumberRange& range) {
        return number_entry_note(text, read_number_entry(text, range), range);
    };
    // The note repeats the text trimmed (" -5" shows as -5) and quotes text that is not a number.
    // It words the bounds by which of min and max are set: both give "not from", only min gives
    // "below", only max gives "above".
    EXPECT_EQ(note("310.7", bed), "310.7 is taken as 310: this field holds whole numbers.");
    EXPECT_EQ(note("abc", bed), "\"abc\" is not a number: the field keeps its value.");
    EXPECT_EQ(note("", bed), "The field was empty: it keeps its value.");
    EXPECT_EQ(note(" -5", bed), "-5 is not from 1 to 4000: the field keeps its value.");
    EXPECT_EQ(note("-5", {.min = 0.5}), "-5 is below 0.5: the field keeps its value.");
    EXPECT_EQ(note("5", {.max = 2}), "5 is above 2: the field keeps its value.");
    EXPECT_EQ(note("1e999", {}), "1e999 is too large: the field keeps its value.");
    EXPECT_EQ(note("2.5", {.whole = true}),
              "2.5 is not a whole number: the field keeps its value.");
    // A translated pattern is used; one that does not fit its arguments gives the English.
    const NumberEntry cut = read_number_entry("310.7", bed);
    // The translator gets a key and returns a pattern whose {} slots take the typed text and the
    // value. A pattern with three slots for two arguments falls back to the English wording.
    EXPECT_EQ(number_entry_note("310.7", cut, bed, [](std::string_view) { return "{} -> {}"; }),
              "310.7 -> 310");
    EXPECT_EQ(number_entry_note("310.7", cut, bed, [](std::string_view) { return "{} {} {}"; }),
              "310.7 is taken as 310: this field holds whole numbers.");
}

TEST(NumberEntryTest, NumbersShowWithoutATrailingPoint) {
    // Whole values lose the decimal point, and fractions keep only the digits they need.
    EXPECT_EQ(number_text(310), "310");
    EXPECT_EQ(number_text(-0.5), "-0.5");
    EXPECT_EQ(number_text(0.38), "0.38");
}

} // namespace
} // namespace vantrel::gui
