/*
 * Checks the number text functions against std::from_chars and against their own output. Fixed
 * rows pin the spelling of written numbers and where scan_number stops on edge inputs. Seeded
 * xorshift loops generate thousands of doubles and decimal strings, so every run replays the same
 * values.
 */
#include "platform/geom/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace vantrel::geom {
namespace {

TEST(NumberFormat, ShortestRoundTrip) {
    EXPECT_EQ(format_number(1.0), "1");
    EXPECT_EQ(format_number(0.5), "0.5");
    EXPECT_EQ(format_number(-2.25), "-2.25");
    EXPECT_EQ(format_number(-0.0), "0");
    EXPECT_EQ(format_number(0.1), "0.1");
    EXPECT_EQ(format_number(1e20), "1e+20");
    EXPECT_EQ(format_number(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(format_real(20.0), "20.0");
    EXPECT_EQ(format_real(0.261), "0.261");
    EXPECT_EQ(format_real(600), "600.0");
}

TEST(NumberFormat, RoundTripsRandomDoubles) {
    // The xorshift seed is fixed, so a failure reproduces, and the streamed message names the text
    // that broke.
    unsigned long long s = 88172645463325252ull;
    for (int i = 0; i < 10000; ++i) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        // s >> 11 keeps at most 53 bits, a full double mantissa, which is then scaled by a power
        // of two from 2^-80 to 2^-1, giving values with long binary fractions that the shortest
        // form must still round-trip.
        double v = std::ldexp(static_cast<double>(s >> 11), static_cast<int>(s % 80) - 80);
        if (s & 1)
            v = -v;
        std::string t = format_number(v);
        double back = 0;
        // parse_number must accept the whole text, and ASSERT_EQ on doubles demands the identical
        // value, not a near one.
        ASSERT_TRUE(parse_number(t, back)) << t;
        ASSERT_EQ(back, v) << t;
    }
}

// Whatever way the scan takes, a decimal reads as the double nearest to it, as from_chars reads
// it: the plain decimals of a drawing, long mantissas past what a double holds exactly, long
// fractions, leading zeros and exponents.
TEST(NumberFormat, ScansDecimalsAsFromCharsDoes) {
    // These fixed texts sit on the scanner's edges: values around 2^53, where whole stops being
    // exact; a pair that differs by one zero and straddles the end of the powers table; leading
    // zeros; a mantissa far past 2^53; and exponents, which force the from_chars path.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.1",
                                      "123.456",
                                      "-77.25",
                                      "9007199254740991",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1.7976931348623157",
                                      "00000000000000000000000012.5",
                                      "12345678901234567890123",
                                      "2.2250738585072014e-308",
                                      "4.35e2"};
    unsigned long long s = 88172645463325252ull;
    const auto next = [&s] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string t = (next() & 1) ? "-" : "";
        // Up to 11 whole digits and 25 fraction digits are drawn, so both the exact division and
        // the from_chars fallback are reached.
        const int whole = static_cast<int>(next() % 12), fraction = static_cast<int>(next() % 26);
        for (int k = 0; k < whole; ++k)
            t += static_cast<char>('0' + next() % 10);
        // A string with no whole digits gets at least one fraction digit, so it reads ".d" and
        // never the digitless "" or ".".
        if (fraction > 0 || whole == 0) {
            t += '.';
            for (int k = 0; k < std::max(fraction, 1); ++k)
                t += static_cast<char>('0' + next() % 10);
        }
        texts.push_back(std::move(t));
    }
    for (const std::string& t : texts) {
        std::size_t pos = 0;
        double scanned = 0;
        ASSERT_TRUE(scan_number(t, pos, scanned)) << t;
        EXPECT_EQ(pos, t.size()) << t;
        const bool minus = t.front() == '-';
        double expected = 0;
        // The sign is stripped and applied afterwards, as scan_number does, so "-0" expects -0.0.
        std::from_chars(t.data() + minus, t.data() + t.size(), expected);
        if (minus)
            expected = -expected;
        // Comparing bits tells -0.0 from 0.0 and demands the same rounding, not just values that
        // compare equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(scanned), std::bit_cast<std::uint64_t>(expected))
            << t;
    }
}

struct ScanCase {
    const char* name;
    const char* text;
    bool ok;
    double value;
    // The expected pos after a successful scan; failing rows leave it unused.
    std::size_t end;
};

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, Number) {
    const ScanCase& c = GetParam();
    std::size_t pos = 0;
    double v = -999;
    EXPECT_EQ(scan_number(c.text, pos, v), c.ok);
    if (c.ok) {
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(pos, c.end);
    } else {
        // A failing scan must leave pos where it started.
        EXPECT_EQ(pos, 0u);
    }
}

// Each row's name becomes the suffix of its test name. The "0x10" row shows a scan stopping at the
// first non-digit, reading 0 with end 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, Scan,
    ::testing::Values(
        ScanCase{"integer", "12", true, 12, 2}, ScanCase{"plus_sign", "+3", true, 3, 2},
        ScanCase{"compact_decimals", "1.5.5", true, 1.5, 3},
        ScanCase{"leading_dot", ".5", true, 0.5, 2}, ScanCase{"trailing_dot", "5.", true, 5, 2},
        ScanCase{"minus_ends_number", "-1-2", true, -1, 2},
        ScanCase{"exponent", "1e3", true, 1000, 3},
        ScanCase{"exponent_sign", "2.5E-1x", true, 0.25, 6},
        ScanCase{"exponent_without_digits_not_taken", "1e", true, 1, 1},
        ScanCase{"exponent_sign_without_digits", "1e-z", true, 1, 1},
        ScanCase{"lone_sign", "-", false, 0, 0}, ScanCase{"lone_dot", ".", false, 0, 0},
        ScanCase{"infinity_is_not_svg", "inf", false, 0, 0},
        ScanCase{"nan_is_not_svg", "nan", false, 0, 0},
        ScanCase{"hex_is_not_svg", "0x10", true, 0, 1},
        ScanCase{"too_large_is_rejected", "1e999", false, 0, 0},
        ScanCase{"tiny_underflows", "1e-999", true, 0.0, 6}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::geom
