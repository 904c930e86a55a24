// Speed codes: the examples of every form, parsing back, the 16-bit number layout, and
// round trips over boards, speeds and work kinds.
#include "devices/laser/laser_speed.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::laser {
namespace {

struct Example {
    const char* name;
    const char* board;
    double speed;
    RasterStep step;
    bool fix_limit;
    const char* code;
};

class SpeedCodes : public ::testing::TestWithParam<Example> {};

TEST_P(SpeedCodes, EncodeAndReadBack) {
    const Example& x = GetParam();
    SpeedOptions o;
    o.board = x.board;
    o.fix_limit = x.fix_limit;
    EXPECT_EQ(LaserSpeed::get_code_from_speed(x.speed, x.step, o), x.code);
    const auto parsed = LaserSpeed::parse_speed_code(x.code);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->raster_step, x.step);
    // Read back within the counter's rounding (one count of the period), unless the limit
    // replaced the speed.
    if (x.fix_limit || !x.step.is_zero() || x.speed <= LaserSpeed::vector_speed_limit) {
        const auto back = LaserSpeed::get_speed_from_code(x.code, x.board);
        ASSERT_TRUE(back);
        const auto e = LaserSpeed::get_equation(x.board, parsed->acceleration, parsed->suffix_c);
        if (x.speed == 0)
            EXPECT_EQ(*back, 0.0);
        else
            EXPECT_NEAR(25.4 / *back, 25.4 / x.speed, 1.0 / e.m + 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeedCodes,
    ::testing::Values(Example{"M2_25_4", "M2", 25.4, {}, false, "CV1881681026000121"},
                      Example{"M2_12_7", "M2", 12.7, {}, false, "CV1410801013001231"},
                      Example{"M2_5_SuffixC", "M2", 5, {}, false, "CV2352371006000223C"},
                      Example{"A_30_NoDiagonal", "A", 30, {}, false, "CV2460822"},
                      Example{"M2_300_OverLimit", "M2", 300, {}, false, "CV1722241020000211"},
                      Example{"M2_300_FixLimit", "M2", 300, {}, true, "CV2272534128000002"},
                      Example{"M2_Raster", "M2", 100, {2}, false, "V2232492G002"},
                      Example{"M2_RasterPair", "M2", 100, {2, 0}, false, "V2232492G002G000"},
                      Example{"M2_Zero", "M2", 0, {}, false, "CV2552481001000000C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeedCode, ParsesEveryField) {
    const auto p = LaserSpeed::parse_speed_code("CV1881681026000121");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (ParsedSpeedCode{65536 - 48296, 1, 26, 121, {}, false}));
    EXPECT_NEAR(*LaserSpeed::get_speed_from_code("CV1881681026000121"), 25.4, 1e-9);
    const auto c = LaserSpeed::parse_speed_code("CV2352371006000223C");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->suffix_c);
    EXPECT_EQ(c->step_count, 6);
}

TEST(SpeedCode, RasterAccelerationBands) {
    EXPECT_EQ(LaserSpeed::get_acceleration_for_speed(320, true), 3);
    EXPECT_EQ(LaserSpeed::get_acceleration_for_speed(320.5, true), 4);
    EXPECT_EQ(LaserSpeed::get_acceleration_for_speed(100, true, false), 3);
    EXPECT_EQ(LaserSpeed::get_acceleration_for_speed(25.4), 1);
    EXPECT_EQ(LaserSpeed::get_acceleration_for_speed(60), 2);
}

TEST(SpeedCode, SixteenBitLayout) {
    EXPECT_EQ(LaserSpeed::encode_16bit(-247432), "16776249120");
    EXPECT_EQ(LaserSpeed::decode_16bit("16776249120"), -247432);
    EXPECT_EQ(LaserSpeed::decode_16bit("188168"), 48296);
    for (std::int64_t n = -(std::int64_t{1} << 24); n < (1 << 16); n += 977)
        ASSERT_EQ(LaserSpeed::decode_16bit(LaserSpeed::encode_16bit(double(n))), n) << n;
    // A high part past 24 bits is no code a board wrote (and times 256 it overflowed).
    EXPECT_EQ(LaserSpeed::decode_16bit("16777215255"), -1);
    for (const char* bad : {"16777216000", "999999999999999999000", "36028797018963968000"})
        EXPECT_FALSE(LaserSpeed::decode_16bit(bad)) << bad;
}

TEST(SpeedCode, MalformedCodesReadAsNothing) {
    for (const char* bad : {"", "C", "CV", "V12", "CV188168", "CVabcdef1", "X1881681",
                            "CV1881681026xx0121", "V2232492G0x2", "V167", "CV16777"})
        EXPECT_FALSE(LaserSpeed::parse_speed_code(bad)) << bad;
}

// Every board, every whole speed up to the limit, vector and raster: the code reads back to
// the speed within one count of the counter, with its acceleration and suffix.
TEST(SpeedCode, RoundTripsOnEveryBoard) {
    for (const char* board : {"M2", "B2", "M", "M1", "A", "B", "B1", "other"}) {
        for (int v = 1; v <= 240; ++v) {
            for (const RasterStep step : {RasterStep{}, RasterStep{3}}) {
                SpeedOptions o;
                o.board = board;
                const std::string code = LaserSpeed::get_code_from_speed(v, step, o);
                const auto p = LaserSpeed::parse_speed_code(code);
                ASSERT_TRUE(p) << board << " " << v << " " << code;
                const bool raster = !step.is_zero();
                // A raster code has no place for suffix C, so one timed with it (M2 and B2
                // below 7 mm/s) reads back on the other equation: not a round trip.
                if (raster && LaserSpeed::get_suffix_c(board, v))
                    continue;
                EXPECT_EQ(p->acceleration, LaserSpeed::get_acceleration_for_speed(v, raster))
                    << code;
                if (!raster) {
                    EXPECT_EQ(p->suffix_c, LaserSpeed::get_suffix_c(board, v)) << code;
                }
                EXPECT_EQ(p->raster_step, step) << code;
                const auto e = LaserSpeed::get_equation(board, p->acceleration, p->suffix_c);
                const auto back = LaserSpeed::get_speed_from_code(code, board);
                ASSERT_TRUE(back) << code;
                EXPECT_NEAR(25.4 / *back, 25.4 / v, 1.0 / e.m + 1e-12) << board << " " << code;
            }
        }
    }
}

TEST(SpeedCode, ValueFromCodeAndTextForms) {
    const auto s = LaserSpeed::from_code("V2232492G002", RasterStep{5}, {.board = "M2"});
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->speed, 100, 0.05); // within a count of the counter
    EXPECT_EQ(s->acceleration, 2);
    EXPECT_EQ(s->raster_step, RasterStep{5}) << "the given step overrides the code's";
    auto plain = LaserSpeed::from_speed(25.4);
    EXPECT_EQ(plain.speedcode(), "CV1881681026000121");
    EXPECT_EQ(plain.repr(), "LaserSpeed(speed=25.400000)");
    auto b2 = LaserSpeed::from_speed(30, {}, {.board = "B2", .raster_horizontal = false});
    EXPECT_EQ(b2.repr(), "LaserSpeed(speed=30.000000, board=\"B2\", raster_horizontal=False)");
}

} // namespace
} // namespace vantrel::laser
