#pragma once
// Speed codes of LHYMICRO-GL boards: the head speed in mm/s as the board's step-timer counter
// value with its acceleration digit, and for vector work the step count and diagonal
// correction, or for raster work the raster step.
//
// The board steps once per counter period T ms; v mm/s at 1000 steps per inch needs
// T = 25.4 / v. The value written is 65536 - (m T + b), (b, m) being the board's equation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::laser {

// A raster step, or a pair for rasters stepped on one pass direction only.
struct RasterStep {
    std::int64_t first = 0;
    std::optional<std::int64_t> second = std::nullopt;
    bool is_zero() const { return first == 0 && !second; }
    bool operator==(const RasterStep&) const = default;
};

struct Equation {
    double b = 0.0, m = 0.0;
    bool operator==(const Equation&) const = default;
};

// What a code holds. `code_value` is m T + b (65536 minus the number written).
struct ParsedSpeedCode {
    double code_value = 0.0;
    int acceleration = 1;
    std::int64_t step_count = 0;
    std::int64_t diagonal = 0;
    RasterStep raster_step;
    bool suffix_c = false;
    bool operator==(const ParsedSpeedCode&) const = default;
};

struct SpeedOptions {
    std::string board = "M2";
    std::optional<double> d_ratio = std::nullopt; // none: 0.261199033289
    std::optional<int> acceleration = std::nullopt; // 1 to 4; none: from the speed
    std::optional<bool> suffix_c = std::nullopt;  // none: from board and speed
    bool raster_horizontal = true;
    bool fix_speeds = false;
    bool fix_lows = false;
    bool fix_limit = false;
};

class LaserSpeed {
public:
    static constexpr double default_d_ratio = 0.261199033289;
    static constexpr double fixed_speed_factor = 0.919493599053179;
    static constexpr double vector_speed_limit = 240.0;
    static constexpr double over_limit_speed = 19.05;
    static constexpr double suffix_c_below = 7.0;
    static constexpr std::int64_t most_steps = 128;

    // The speed in mm/s with the options' fields.
    static LaserSpeed from_speed(double mm_per_second, RasterStep raster_step = {},
                                 SpeedOptions options = {});
    // A code's speed (through this board's equation with the code's acceleration and suffix),
    // acceleration, raster step and suffix; a raster step given here overrides the code's.
    // Nothing for a code that does not read.
    static std::optional<LaserSpeed> from_code(std::string_view code,
                                               std::optional<RasterStep> raster_step = {},
                                               SpeedOptions options = {});

    std::string board = "M2";
    double speed = 30.0;
    std::optional<double> d_ratio;
    RasterStep raster_step;
    std::optional<int> acceleration;
    std::optional<bool> suffix_c;
    bool raster_horizontal = true;
    bool fix_speeds = false;
    bool fix_lows = false;
    bool fix_limit = false;

    // The speed code of the fields (also the value's text form).
    std::string speedcode() const;
    // "LaserSpeed(speed=30.000000, board=\"B2\", ...)": the speed and what differs from the
    // defaults.
    std::string repr() const;

    static std::string get_code_from_speed(double mm_per_second, RasterStep raster_step = {},
                                           const SpeedOptions& options = {});
    static std::optional<ParsedSpeedCode> parse_speed_code(std::string_view code);
    static std::optional<double> get_speed_from_code(std::string_view code,
                                                     std::string_view board = "M2",
                                                     bool fix_speeds = false);
    static Equation get_equation(std::string_view board, int acceleration = 1,
                                 bool suffix_c = false, bool fix_speeds = false);
    static int get_acceleration_for_speed(double mm_per_second, bool raster = false,
                                          bool raster_horizontal = true, bool fix_speeds = false);
    static bool get_suffix_c(std::string_view board, double mm_per_second);

    static double get_value_from_speed(double mm_per_second, const Equation& e);
    static double get_value_from_period(double period_ms, const Equation& e);
    static double get_speed_from_value(double value, const Equation& e);
    static double get_period_from_value(double value, const Equation& e);

    // The value truncated to a whole number, as its high part (arithmetic shift by 8, 24 bits)
    // in at least three decimal digits and its low byte in exactly three.
    static std::string encode_16bit(double value);
    // The inverse; nothing for text that is not such a number (or whose high part is past 24
    // bits).
    static std::optional<std::int64_t> decode_16bit(std::string_view text);
};

} // namespace vantrel::laser
