/*
 * Converts between a laser speed in mm per second and the text speed codes of the boards, both
 * ways. get_equation picks a line, slope m and offset b, from board, acceleration, suffix C and
 * fix_speeds; a speed becomes a period MM_PER_INCH / v, the line turns the period into a count,
 * and the code carries 65536 minus that count, written by encode_16bit as a high part and three
 * low digits. parse_speed_code undoes the text layout and get_speed_from_value inverts the line,
 * so from_code and get_speed_from_code read back what get_code_from_speed writes. LaserSpeed keeps
 * a speed with its options and rebuilds its code on each speedcode() call.
 */
#include "devices/laser/laser_speed.h"

#include "platform/geom/scene_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace vantrel::laser {
namespace {

// Codes carry counter_range minus the computed count, so a larger count gives a smaller number in
// the code.
constexpr double counter_range = 65536.0;

bool is_board(std::string_view board, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), board) != names.end();
}

// Reads a whole string of decimal digits; empty input, a leading sign, any other character,
// trailing text or a value past int64 gives nullopt.
std::optional<std::int64_t> digits(std::string_view s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || s.front() == '-' ||
        s.front() == '+')
        return std::nullopt;
    return v;
}

// Pads to at least three digits: 5 gives "005", 1234 stays "1234".
std::string three(std::int64_t v) {
    return fmt::format("{:03d}", v);
}

} // namespace

// Any acceleration but 3 or 4, 2 included, takes the acceleration-1 offset. Boards A, B and B1
// return before fix_speeds or suffix C matter; B2 doubles the slope and divides it by 12 under
// suffix C; every other board name uses the larger offsets, and suffix C there also sets the
// offset to 8.
Equation LaserSpeed::get_equation(std::string_view board, int acceleration, bool suffix_c,
                                  bool fix_speeds) {
    const int a = acceleration == 3 || acceleration == 4 ? acceleration : 1;
    if (is_board(board, {"A", "B", "B1"}))
        return {a == 4 ? 1024.0 : a == 3 ? 896.0 : 784.0, 2000.0};
    const double slope = fix_speeds ? 11148.0 : 12120.0;
    if (board == "B2") {
        Equation e{a == 4 ? 1024.0 : a == 3 ? 896.0 : 784.0, 2 * slope};
        if (suffix_c)
            e.m /= 12.0;
        return e;
    }
    Equation e{a == 4 ? 6144.0 : a == 3 ? 5632.0 : 5120.0, slope};
    if (suffix_c) {
        e.b = 8.0;
        e.m /= 12.0;
    }
    return e;
}

// fix_speeds scales the speed down by fixed_speed_factor before the thresholds. Above 60, a
// horizontal raster takes 2 below 127, 3 up to 320 and 4 beyond; anything else takes 3 below 127
// and 4 from 127. So 100 gives 3 for a vector but 2 for a horizontal raster, and 400 gives 4
// either way.
int LaserSpeed::get_acceleration_for_speed(double v, bool raster, bool raster_horizontal,
                                           bool fix_speeds) {
    if (fix_speeds)
        v /= fixed_speed_factor;
    if (v <= 25.4)
        return 1;
    if (v <= 60.0)
        return 2;
    if (raster && raster_horizontal)
        return v < 127.0 ? 2 : v <= 320.0 ? 3 : 4;
    return v < 127.0 ? 3 : 4;
}

// Only boards B2 and M2 use suffix C, and only below suffix_c_below.
bool LaserSpeed::get_suffix_c(std::string_view board, double v) {
    return (board == "B2" || board == "M2") && v < suffix_c_below;
}

double LaserSpeed::get_value_from_period(double period_ms, const Equation& e) {
    return e.m * period_ms + e.b;
}

// A speed of 0 takes a period of 0 and gives counter_range - b. Otherwise the result is
// counter_range minus m * (MM_PER_INCH / v) + b, which goes negative once the line passes
// counter_range; fix_lows later raises that to 0.
double LaserSpeed::get_value_from_speed(double v, const Equation& e) {
    if (v == 0.0)
        return counter_range - e.b;
    return counter_range - get_value_from_period(geom::MM_PER_INCH / v, e);
}

// Inverts the line; a slope of 0 has no inverse and gives infinity.
double LaserSpeed::get_period_from_value(double value, const Equation& e) {
    if (e.m == 0.0)
        return std::numeric_limits<double>::infinity();
    return (value - e.b) / e.m;
}

// Takes the count m * period + b, that is counter_range minus the coded number, not the coded
// number itself. A zero period gives speed 0, and an infinite period also ends at 0 through the
// division.
double LaserSpeed::get_speed_from_value(double value, const Equation& e) {
    const double t = get_period_from_value(value, e);
    return t == 0.0 ? 0.0 : geom::MM_PER_INCH / t;
}

// Truncates toward zero, then writes the low byte and the next 24 bits, each through three(). 1000
// gives high 3 and low 232, so "003232"; -1 gives high 16777215 and low 255, so the eleven
// characters "16777215255".
std::string LaserSpeed::encode_16bit(double value) {
    const auto v = static_cast<std::int64_t>(std::trunc(value));
    const std::int64_t low = v & 255;
    const std::int64_t high = (v >> 8) & 16777215; // arithmetic shift: C++20 defines it
    return three(high) + three(low);
}

// The last three characters are the low part and the rest the high part, so at least four are
// needed. "003232" reads as 3 * 256 + 232 = 1000, and "16777215255" turns its high part back into
// -1, giving -1 * 256 + 255 = -1.
std::optional<std::int64_t> LaserSpeed::decode_16bit(std::string_view text) {
    if (text.size() < 4)
        return std::nullopt;
    const auto high_part = digits(text.substr(0, text.size() - 3));
    const auto low = digits(text.substr(text.size() - 3));
    if (!high_part || !low)
        return std::nullopt;
    std::int64_t high = *high_part;
    // The high part is written from 24 bits; more digits are no value a board wrote, and
    // times 256 they would overflow.
    if (high > 16777215)
        return std::nullopt;
    // A high part above 16000000 is a negative number written in 24 bits.
    if (high > 16000000)
        high -= 16777216;
    if (high > 32767)
        high -= 65535; // 65535, not 65536: the boards' own arithmetic
    return high * 256 + *low;
}

// Options left unset are filled from the speed: acceleration from get_acceleration_for_speed,
// suffix C from get_suffix_c, the diagonal ratio from default_d_ratio. A non-zero raster step
// makes a raster code, otherwise a vector code.
std::string LaserSpeed::get_code_from_speed(double v, RasterStep raster_step,
                                            const SpeedOptions& o) {
    const double d_ratio = o.d_ratio.value_or(default_d_ratio);
    const bool raster = !raster_step.is_zero();
    // Only vector speeds are capped, and fix_limit turns the cap off.
    if (!o.fix_limit && !raster && v > vector_speed_limit)
        v = over_limit_speed;
    const int acceleration = o.acceleration.value_or(
        get_acceleration_for_speed(v, raster, o.raster_horizontal, o.fix_speeds));
    const bool suffix_c = o.suffix_c.value_or(get_suffix_c(o.board, v));
    const Equation e = get_equation(o.board, acceleration, suffix_c, o.fix_speeds);
    double value = get_value_from_speed(v, e);
    if (o.fix_lows && value < 0)
        value = 0;
    const std::string coded = encode_16bit(value);
    // A raster code has no leading C and no trailing C; it always writes the acceleration digit,
    // then one or two G groups of the step.
    if (raster) {
        std::string code = fmt::format("V{}{}G{}", coded, acceleration, three(raster_step.first));
        if (raster_step.second)
            code += "G" + three(*raster_step.second);
        return code;
    }
    // Under suffix C the acceleration digit is written as 1 and the code ends in C.
    const std::string digit = suffix_c ? "1" : std::to_string(acceleration);
    const std::string tail = suffix_c ? "C" : "";
    if (d_ratio == 0.0 || is_board(o.board, {"A", "B", "M"}))
        return "CV" + coded + digit + tail;
    // The step count is the whole speed plus one, capped at most_steps, so 10 mm/s gives 11; the
    // diagonal value is d_ratio * m * period shared over those steps.
    const std::int64_t steps =
        std::min<std::int64_t>(static_cast<std::int64_t>(std::trunc(v)) + 1, most_steps);
    const double period = v == 0.0 ? 0.0 : geom::MM_PER_INCH / v;
    double diagonal = d_ratio * e.m * period / double(steps);
    if (o.fix_lows)
        diagonal = std::clamp(diagonal, 0.0, 65535.0);
    return "CV" + coded + digit + three(steps) + encode_16bit(diagonal) + tail;
}

// An optional leading C and trailing C are stripped, the trailing one setting suffix_c.
// "V0032322G005" traces as: number "003232" = 1000, code_value 65536 - 1000 = 64536, acceleration
// 2, then "G005" gives raster step 5.
std::optional<ParsedSpeedCode> LaserSpeed::parse_speed_code(std::string_view s) {
    ParsedSpeedCode p;
    if (!s.empty() && s.front() == 'C')
        s.remove_prefix(1);
    if (!s.empty() && s.back() == 'C') {
        p.suffix_c = true;
        s.remove_suffix(1);
    }
    if (s.empty() || s.front() != 'V')
        return std::nullopt;
    // A negative counter value is written with an eight-digit high part starting "167"; a
    // positive one never has 0, 1 or 2 after a "167" high part's first three digits.
    const bool long_value =
        s.size() > 4 && s.substr(0, 4) == "V167" && s[4] != '0' && s[4] != '1' && s[4] != '2';
    const std::size_t width = long_value ? 11 : 6;
    if (s.size() < 1 + width + 1)
        return std::nullopt;
    const auto number = decode_16bit(s.substr(1, width));
    if (!number)
        return std::nullopt;
    p.code_value = counter_range - double(*number);
    const char accel = s[1 + width];
    if (accel < '0' || accel > '9')
        return std::nullopt;
    p.acceleration = accel - '0';
    std::string_view rest = s.substr(1 + width + 1);
    // A "G" group at the end: its number, nothing when there is none, and a failed read when
    // the group holds something other than digits.
    bool bad_group = false;
    auto take_step = [&]() -> std::optional<std::int64_t> {
        if (rest.size() < 4 || rest[rest.size() - 4] != 'G')
            return std::nullopt;
        auto n = digits(rest.substr(rest.size() - 3));
        if (!n)
            bad_group = true;
        else
            rest.remove_suffix(4);
        return n;
    };
    // The last G group is read first; with two groups the earlier becomes first and the later
    // second, and with one group only first is set.
    if (auto later = take_step()) {
        p.raster_step.first = *later;
        if (auto earlier = take_step())
            p.raster_step = {*earlier, *later};
    }
    if (bad_group)
        return std::nullopt;
    // Leftover text of eight or more characters is three step digits then an encoded diagonal; a
    // shorter leftover is ignored.
    if (rest.size() >= 8) {
        const auto steps = digits(rest.substr(0, 3));
        const auto diagonal = decode_16bit(rest.substr(3));
        if (!steps || !diagonal)
            return std::nullopt;
        p.step_count = *steps;
        p.diagonal = *diagonal;
    }
    return p;
}

std::optional<double> LaserSpeed::get_speed_from_code(std::string_view code,
                                                      std::string_view board, bool fix_speeds) {
    const auto p = parse_speed_code(code);
    if (!p)
        return std::nullopt;
    return get_speed_from_value(p->code_value,
                                get_equation(board, p->acceleration, p->suffix_c, fix_speeds));
}

LaserSpeed LaserSpeed::from_speed(double mm_per_second, RasterStep raster_step,
                                  SpeedOptions o) {
    LaserSpeed s;
    s.board = std::move(o.board);
    s.speed = mm_per_second;
    s.raster_step = raster_step;
    s.d_ratio = o.d_ratio;
    s.acceleration = o.acceleration;
    s.suffix_c = o.suffix_c;
    s.raster_horizontal = o.raster_horizontal;
    s.fix_speeds = o.fix_speeds;
    s.fix_lows = o.fix_lows;
    s.fix_limit = o.fix_limit;
    return s;
}

// The speed is recomputed with the board and fix_speeds from o, while acceleration and suffix C
// come from the code and replace any in o. A raster_step argument replaces the steps read from the
// code.
std::optional<LaserSpeed> LaserSpeed::from_code(std::string_view code,
                                                std::optional<RasterStep> raster_step,
                                                SpeedOptions o) {
    const auto p = parse_speed_code(code);
    if (!p)
        return std::nullopt;
    LaserSpeed s = from_speed(0.0, p->raster_step, std::move(o));
    s.speed = get_speed_from_value(
        p->code_value, get_equation(s.board, p->acceleration, p->suffix_c, s.fix_speeds));
    s.acceleration = p->acceleration;
    s.suffix_c = p->suffix_c;
    if (raster_step)
        s.raster_step = *raster_step;
    return s;
}

// Rebuilds the code from the stored fields each call; the braces fill SpeedOptions by position.
std::string LaserSpeed::speedcode() const {
    return get_code_from_speed(speed, raster_step,
                               {board, d_ratio, acceleration, suffix_c, raster_horizontal,
                                fix_speeds, fix_lows, fix_limit});
}

// Prints only what differs from the shown defaults: board M2, unset options, horizontal raster,
// fix flags off. One raster step prints as a number, two as a pair.
std::string LaserSpeed::repr() const {
    std::string out = fmt::format("speed={:f}", speed);
    if (board != "M2")
        out += fmt::format(", board=\"{}\"", board);
    if (d_ratio)
        out += fmt::format(", d_ratio={:f}", *d_ratio);
    if (raster_step.second)
        out += fmt::format(", raster_step=({}, {})", raster_step.first, *raster_step.second);
    else if (raster_step.first != 0)
        out += fmt::format(", raster_step={}", raster_step.first);
    if (acceleration)
        out += fmt::format(", acceleration={}", *acceleration);
    if (suffix_c)
        out += fmt::format(", suffix_c={}", *suffix_c ? "True" : "False");
    if (!raster_horizontal)
        out += ", raster_horizontal=False";
    if (fix_speeds)
        out += ", fix_speeds=True";
    if (fix_lows)
        out += ", fix_lows=True";
    if (fix_limit)
        out += ", fix_limit=True";
    return "LaserSpeed(" + out + ")";
}

} // namespace vantrel::laser
