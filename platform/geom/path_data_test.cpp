/*
 * Tests the path data reader and writer. Table rows parse a text, compare its written form and
 * check that reparsing it gives equal segments. Bad-input rows check the reported offset, the
 * segments left before the fault, and the exception from parse_path. Seeded random and mutated
 * strings must either round-trip exactly or fail at an offset within the text.
 */
#include "platform/geom/parse_error.h"
#include "platform/geom/path_data.h"
#include "platform/geom/testing/text_mutation.h"

#include <gtest/gtest.h>
#include <random>

namespace vantrel::geom {
namespace {

// name becomes the test's suffix through the instantiation's name generator.
struct DataCase {
    const char* name;
    const char* text;
    const char* written; // the parsed path written back (absolute, shorthands explicit)
};

class PathDataParse : public ::testing::TestWithParam<DataCase> {};

// The second check confirms that the writer's output is itself valid input, giving back equal
// segments.
TEST_P(PathDataParse, ReadsAndWrites) {
    Path p = parse_path(GetParam().text);
    EXPECT_EQ(write_path_data(p), GetParam().written);
    EXPECT_EQ(parse_path(write_path_data(p)), p);
}

// Expected strings follow the writer's form: absolute commands, single spaces, x,y pairs. In
// arc_radius_corrected, a radius of 1 over a chord of 10 comes back as 5, half the chord.
INSTANTIATE_TEST_SUITE_P(
    Rows, PathDataParse,
    ::testing::Values(
        DataCase{"empty", "", ""}, DataCase{"blank", " \n\t ", ""},
        DataCase{"move_line", "M 10 20 L 30 40", "M 10,20 L 30,40"},
        DataCase{"relative_line", "M10,20l5,5", "M 10,20 L 15,25"},
        DataCase{"implicit_lines_after_move", "m10 20 5 5 1 1", "M 10,20 L 15,25 L 16,26"},
        DataCase{"implicit_repeats_with_commas", "M0,0L10,0,20,0", "M 0,0 L 10,0 L 20,0"},
        DataCase{"horizontal_vertical", "M0 0H10V10h-5v-5z", "M 0,0 L 10,0 L 10,10 L 5,10 L 5,5 Z"},
        DataCase{"compact_decimals", "M1.5.5L-1-2", "M 1.5,0.5 L -1,-2"},
        DataCase{"leading_dots", "M.5.5", "M 0.5,0.5"},
        DataCase{"exponents", "M1e2,2E-1l1e+1-1e1", "M 100,0.2 L 110,-9.8"},
        DataCase{"smooth_cubic_reflects", "M0 0C10 0 20 10 20 20S30 40 40 40",
                 "M 0,0 C 10,0 20,10 20,20 C 20,30 30,40 40,40"},
        DataCase{"smooth_cubic_alone", "M0 0S10 10 20 0", "M 0,0 C 0,0 10,10 20,0"},
        DataCase{"smooth_cubic_after_quad_does_not_reflect", "M0 0Q5 5 10 0S20 10 30 0",
                 "M 0,0 Q 5,5 10,0 C 10,0 20,10 30,0"},
        DataCase{"smooth_quads_chain", "M0 0Q10 10 20 0T40 0T60 0",
                 "M 0,0 Q 10,10 20,0 Q 30,-10 40,0 Q 50,10 60,0"},
        DataCase{"smooth_quad_alone", "M0 0T10 0", "M 0,0 Q 0,0 10,0"},
        DataCase{"relative_cubic", "M10 10c1 2 3 4 5 6s1 1 2 2",
                 "M 10,10 C 11,12 13,14 15,16 C 17,18 16,17 17,18"},
        DataCase{"arc_flags_without_separators", "M0 0a25 25 0 1150 0", "M 0,0 A 25,25 0 1,1 50,0"},
        DataCase{"arc_relative", "M10 10 a5 5 0 0 1 10 0", "M 10,10 A 5,5 0 0,1 20,10"},
        DataCase{"arc_rotated", "M0 0A10 5 30 0 1 10 0", "M 0,0 A 10,5 30 0,1 10,0"},
        DataCase{"arc_radius_corrected", "M0 0A1 1 0 0 1 10 0", "M 0,0 A 5,5 0 0,1 10,0"},
        DataCase{"arc_zero_radius_is_line", "M0 0A0 5 0 0 1 10 0", "M 0,0 L 10,0"},
        DataCase{"arc_to_same_point_left_out", "M0 0A5 5 0 0 1 0 0L1 1", "M 0,0 L 1,1"},
        DataCase{"arc_negative_radii", "M0 0A-5-5 0 0 1 10 0", "M 0,0 A 5,5 0 0,1 10,0"},
        DataCase{"close_then_relative", "M10 10 l10 0 z l0 10", "M 10,10 L 20,10 Z L 10,20"},
        DataCase{"subpaths", "M0 0L1 1M5 5L6 6", "M 0,0 L 1,1 M 5,5 L 6,6"},
        DataCase{"relative_second_move", "m1 1 m2 2", "M 1,1 M 3,3"},
        DataCase{"spaces_and_newlines", " M 1 , 2\n L\t3 4 ", "M 1,2 L 3,4"},
        DataCase{"move_close", "M1 2z", "M 1,2 Z"},
        DataCase{"fractions_keep_every_digit", "M0.1 0.2L0.30000000000000004 1e-7",
                 "M 0.1,0.2 L 0.30000000000000004,1e-07"}),
    [](const auto& info) { return std::string(info.param.name); });

// offset is the byte index of the fault. segments_kept counts what parse_path_data left in the
// path: "M 10,10 L 5 5 L" keeps the move and one line and fails at 15, the text's end, where the
// second L needed a number.
struct BadCase {
    const char* name;
    const char* text;
    std::size_t offset;
    std::size_t segments_kept;
};

class PathDataErrors : public ::testing::TestWithParam<BadCase> {};

// Also checks that parse_path throws with the same offset; ADD_FAILURE fails the row if nothing is
// thrown.
TEST_P(PathDataErrors, ReportOffsetAndKeepWhatCameBefore) {
    Path p;
    PathDataResult r = parse_path_data(GetParam().text, p);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.offset, GetParam().offset) << r.message;
    EXPECT_EQ(p.size(), GetParam().segments_kept);
    try {
        parse_path(GetParam().text);
        ADD_FAILURE() << "no exception";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.offset(), GetParam().offset);
    }
}

// In odd_implicit_pair, the 3 opens an implicit line whose y is missing at the end, offset 6. In
// number_after_close, the move and the close are kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, PathDataErrors,
    ::testing::Values(BadCase{"must_begin_with_move", "L 10 10", 0, 0},
                      BadCase{"missing_y", "M 10", 4, 0},
                      BadCase{"unknown_command", "M 10 10 X 5", 8, 1},
                      BadCase{"command_without_numbers", "M 10,10 L 5 5 L", 15, 2},
                      BadCase{"odd_implicit_pair", "M1 2 3", 6, 1},
                      BadCase{"bad_arc_flag", "M0 0A10 10 0 2 0 5 5", 13, 1},
                      BadCase{"trailing_comma_before_command", "M 1,2, L 3 4", 7, 1},
                      BadCase{"number_after_close", "M 1 2 Z 3", 8, 2},
                      BadCase{"number_out_of_range", "M1e999 0", 1, 0},
                      BadCase{"lone_minus", "M 1 2 L 3 -", 10, 1},
                      BadCase{"exponent_without_digits", "M 1 2 l 3 4e", 11, 2},
                      BadCase{"control_character", "M 1 2 \x01", 6, 1},
                      BadCase{"comma_first", ",M 1 2", 0, 0},
                      BadCase{"partial_cubic", "M0 0C1 1 2 2", 12, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The appended text has no move and is relative to the last end (10,0).
TEST(PathData, AppendsToAnExistingPath) {
    Path p = parse_path("M0 0L10 0");
    ASSERT_TRUE(parse_path_data("l5 5", p));
    EXPECT_EQ(write_path_data(p), "M 0,0 L 10,0 L 15,5");
}

// The path starts with a Line, so the writer supplies the M from the line's start.
TEST(PathData, WritesAnMoveBeforeADetachedSegment) {
    Path p;
    p.push_back(Line{{1, 2}, {3, 4}});
    EXPECT_EQ(write_path_data(p), "M 1,2 L 3,4");
}

// Random well-formed paths survive write then parse exactly.
TEST(PathData, RoundTripOfRandomPaths) {
    // A fixed seed makes every run the same, so a failure reproduces.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> coord(-1e4, 1e4);
    std::uniform_int_distribution<int> kind(0, 5);
    for (int n = 0; n < 300; ++n) {
        Path p;
        p.move_to({coord(rng), coord(rng)});
        for (int i = 0; i < 20; ++i) {
            Point e{coord(rng), coord(rng)};
            switch (kind(rng)) {
            case 0:
                p.move_to(e);
                break;
            case 1:
                p.line_to(e);
                break;
            case 2:
                p.quad_to({coord(rng), coord(rng)}, e);
                break;
            case 3:
                p.cubic_to({coord(rng), coord(rng)}, {coord(rng), coord(rng)}, e);
                break;
            case 4:
                // Radii are made non-negative; rotation falls within (-100, 100).
                p.arc_to(std::fabs(coord(rng)), std::fabs(coord(rng)), coord(rng) / 100, rng() & 1,
                         rng() & 1, e);
                break;
            case 5:
                p.close();
                break;
            }
        }
        const std::string d = write_path_data(p);
        // Streaming d shows the written text that failed to round-trip.
        ASSERT_EQ(parse_path(d), p) << d;
    }
}

// Fuzz-style: random and mutated strings never crash or hang; an accepted text writes back to
// data that parses to the same path; a rejected one names an offset inside the text.
TEST(PathData, FuzzRandomAndMutatedInput) {
    std::mt19937 rng(987654321);
    // Mostly grammar characters, so random strings get deep into the parser; '0' and '1' appear
    // twice, which raises their odds.
    const std::string alphabet = "MmLlHhVvCcSsQqTtAaZz0123456789.-+eE, \n\t01";
    const std::string seeds[] = {"M0 0L10 0 10 10z",
                                 "M1.5.5-1-2l3e2 4E-1",
                                 "m10 20c1 2 3 4 5 6s7 8 9 10",
                                 "M0 0a25 25 0 1150 0",
                                 "M0 0Q10 10 20 0T40 0t20 0",
                                 "M5 5h10v10H5V5zm1 1",
                                 "M0,0A10,5,30,0,1,10,0",
                                 "M.1.2.3.4.5.6"};
    auto check = [](const std::string& text) {
        Path p;
        PathDataResult r = parse_path_data(text, p);
        if (r) {
            const std::string d = write_path_data(p);
            Path again;
            ASSERT_TRUE(parse_path_data(d, again)) << text << " -> " << d;
            ASSERT_EQ(again, p) << text << " -> " << d;
        } else {
            // The offset may equal the size, for faults at the very end of the text.
            ASSERT_LE(r.offset, text.size()) << text;
        }
    };
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        const int len = static_cast<int>(rng() % 80);
        // Cycles through three kinds of input: random alphabet strings, mutations of the seeds,
        // and arbitrary bytes.
        if (i % 3 == 0) {
            for (int k = 0; k < len; ++k)
                s += alphabet[rng() % alphabet.size()];
        } else if (i % 3 == 1) {
            s = testing::mutate_text(rng, seeds[rng() % std::size(seeds)], alphabet, 6);
        } else {
            for (int k = 0; k < len; ++k)
                s += static_cast<char>(rng() % 256);
        }
        check(s);
        // An ASSERT inside the lambda returns only from the lambda, so the loop checks
        // HasFatalFailure to stop at the first bad input.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace vantrel::geom
