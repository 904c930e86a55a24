/*
 * Checks the two text forms and the nested-list reader under them: the exact writing of a
 * calibration, exact round trips, either bracket kind and loose spacing, a list of malformed texts
 * that must be refused, and random edits to a valid text that must never crash the reader. Every
 * refused case runs through both parsers, so each text must fail whether read as a lens or as
 * corners.
 */
#include "gui/camera/camera_texts.h"
#include "gui/camera/nested_list_text.h"

#include <gtest/gtest.h>
#include <random>

namespace vantrel::gui {
namespace {

// Values whose shortest exact text needs many digits, a repeating fraction or a tiny exponent, so
// the exact equality in the round trip checks that no digit is lost.
const FisheyeCalibration lens{
    {612.3456789012345, 0.0, 319.5, 0.0, 1.0 / 3.0, 239.25, 0.0, 0.0, 1.0},
    {-0.0123456789, 1e-5, -2.5e-17, 3.0}};

TEST(FisheyeText, IsTheNestedListWithAPointInEveryNumber) {
    // Whole numbers gain ".0", and an exponent form gains it before the 'e': 1e-05 is written
    // "1.0e-05" and 2e20 "2.0e+20".
    EXPECT_EQ(fisheye_text({{500, 0, 320, 0, 500, 240, 0, 0, 1}, {0.1, -0.01, 1e-05, 2e20}}),
              "[[[500.0, 0.0, 320.0], [0.0, 500.0, 240.0], [0.0, 0.0, 1.0]], "
              "[[0.1], [-0.01], [1.0e-05], [2.0e+20]]]");
}

TEST(FisheyeText, RoundTripIsExact) {
    auto back = parse_fisheye_text(fisheye_text(lens));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, lens);
}

TEST(PerspectiveText, RoundTripsAndAcceptsEitherBracket) {
    const PerspectiveCorners corners{{{10, 20.5}, {630, 18}, {625.25, 470}, {12, 475}}};
    EXPECT_EQ(perspective_text(corners),
              "([10.0, 20.5], [630.0, 18.0], [625.25, 470.0], [12.0, 475.0])");
    // Reading the written text gives back the same four corners, compared with the defaulted ==.
    EXPECT_EQ(parse_perspective_text(perspective_text(corners)), corners);
    // Round outer brackets or square ones, a mix of both inside, extra spaces, no space after a
    // comma and a trailing newline all read the same as the written form.
    EXPECT_EQ(parse_perspective_text(" [ (10, 20.5), (630,18),(625.25, 470), [12, 475] ]\n"),
              corners);
}

struct RefusedText {
    const char* name;
    const char* text;
};

// Each case's name becomes the test's suffix through the lambda closing the instantiation, so
// every name must be unique and a valid identifier.
class TextThatIsNotALens : public testing::TestWithParam<RefusedText> {};

// None of these is a calibration or a set of corners; each counts as empty.
TEST_P(TextThatIsNotALens, ParsesAsNothing) {
    EXPECT_FALSE(parse_fisheye_text(GetParam().text));
    EXPECT_FALSE(parse_perspective_text(GetParam().text));
}

// "deep" nests more brackets than the reader's limit of eight, so it is refused before its number
// is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextThatIsNotALens,
    testing::Values(RefusedText{"empty", ""},
                    RefusedText{"code", "__import__('os').system('true')"},
                    RefusedText{"ragged", "[[1,2],[3]]"}, RefusedText{"bare_number", "3.5"},
                    RefusedText{"matrix_two_by_two", "[[[1, 0], [0, 1]], [[1], [2], [3], [4]]]"},
                    RefusedText{"distortion_of_three",
                                "[[[1,0,2],[0,1,2],[0,0,1]], [[1],[2],[3]]]"},
                    RefusedText{"not_finite", "[[[1,0,2],[0,1,2],[0,0,1]], [[1],[2],[3],[nan]]]"},
                    RefusedText{"infinite_corner", "([0, 0], [1, 0], [1, 1], [inf, 1])"},
                    RefusedText{"mismatched_bracket", "([0, 0], [1, 0], [1, 1], [0, 1]]"},
                    RefusedText{"unclosed", "([0, 0], [1, 0], [1, 1], [0, 1]"},
                    RefusedText{"text_after", "([0, 0], [1, 0], [1, 1], [0, 1]) + 1"},
                    RefusedText{"expression_inside", "([0, 0], [1, 0], [1, 1], [0, 2*3])"},
                    RefusedText{"word_inside", "[[[fx,0,2],[0,1,2],[0,0,1]], [[1],[2],[3],[4]]]"},
                    RefusedText{"three_corners", "([0, 0], [1, 0], [1, 1])"},
                    RefusedText{"deep", "[[[[[[[[[[[[1]]]]]]]]]]]]"}),
    [](const auto& info) { return info.param.name; });

TEST(NestedListText, ReadsTrailingCommasSignsAndExponents) {
    // "(1,)" is one item, not an item and an empty one: the trailing comma only closes the list.
    auto list = parse_nested_list("(1,)");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(list->items()[0].number(), 1.0);
    // The leading '+' is skipped before from_chars, which does not take one, and 'E' reads like
    // 'e'.
    auto signs = parse_nested_list("[+1.5, -2e-3, 4E2]");
    ASSERT_TRUE(signs);
    EXPECT_EQ(signs->items()[1].number(), -2e-3);
    EXPECT_EQ(signs->items()[2].number(), 400.0);
}

// Random damage to a valid text never crashes the reader; what still parses has the shape.
TEST(NestedListText, MutatedTextsNeverCrash) {
    // Each round makes 1 to 6 random erases, inserts or overwrites from an alphabet of brackets,
    // digits, signs and one letter; the fixed seed makes every run the same.
    const std::string valid = fisheye_text(lens);
    const std::string alphabet = "[](),. 0123456789e-+x";
    std::mt19937 random(47);
    for (int round = 0; round < 2000; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text.erase(at, 1 + random() % 4);
                break;
            case 1:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            default:
                text[at] = alphabet[random() % alphabet.size()];
            }
            // An erase can empty the text, and the next random() % text.size() would then divide
            // by zero, so it is refilled with one bracket.
            if (text.empty())
                text = "[";
        }
        // Whatever still parses must write and read back to itself, so the reader accepts nothing
        // its own writer cannot reproduce.
        if (auto parsed = parse_fisheye_text(text)) {
            EXPECT_EQ(parse_fisheye_text(fisheye_text(*parsed)), parsed);
        }
    }
}

} // namespace
} // namespace vantrel::gui
