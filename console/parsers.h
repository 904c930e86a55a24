#pragma once
// The word syntaxes every console command shares: lengths, scale factors, angles and colours.
// Lengths are the console's own rule, not the SVG one: the first number anywhere in the word
// with the letters or "%" glued after it, and a word without a number counts as 0. Each reading
// also tells whether the word was plain, so the console can say when it read a word its own way
// ("1O" is 1, "x" is 0) instead of acting on it without a word; "nan" and "inf" are refused.
#include "platform/geom/color.h"
#include "platform/geom/scene_units.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::console {

// The longest number text a word may hold (sign, digits, point and exponent). Longer ones are
// refused at once: nothing a plotter draws needs them, and reading them costs time.
inline constexpr std::size_t MAX_NUMBER_LENGTH = 100;

// The largest length, in scene units, a console word may give (2^63, exclusive): every length
// then cuts to a whole number of scene units. A bed is some 10^4.
inline constexpr double LENGTH_LIMIT = 9223372036854775808.0;

// The first number of a word and the run of letters (or a single "%") directly after it.
struct NumberWithSuffix {
    double value = 0.0;
    std::string_view suffix;
};
// The first match of [+-]?(digits[.digits]|.digits)([eE][+-]?digits)? in the word; nothing
// when the word holds no number. "5em" is 5 with the suffix "em": an exponent needs digits.
// Throws ValueError for a number longer than MAX_NUMBER_LENGTH.
std::optional<NumberWithSuffix> first_number(std::string_view word);

// A length word in scene units. "%" is that percentage of `relative_length` (the bed's width
// for x and widths, its height for y and heights, in scene units). The "pt" and "pc" factors
// (1.3333 and 16) are kept as they have always been, since stored batch files rely on them.
// Unknown letters ("mil", "em") count as no suffix; a word without a number is 0.
double parse_length(std::string_view word, double relative_length);

// A length word as read, and whether the word said it plainly: a number with nothing but one
// of the units above after it (no unit, "in", "mm", "cm", "%", "px", "pt", "pc" or "mil").
// `read_as` is what of the word was used: the number with its unit when known ("5mm", "1" for
// "1O"), "0" when the word holds no number. A word naming no finite number ("nan", "-INF",
// "infinity", "nanmm") throws ValueError "'nan' is not a number": it is never taken as 0.
struct LengthReading {
    double value = 0.0;
    bool plain = true;
    std::string read_as;
};
LengthReading read_length(std::string_view word, double relative_length);

// The same for a scale factor (units "%", "pt" and "pc"); nothing when the word holds no number.
// "nan" and "inf" throw ValueError as above.
std::optional<LengthReading> read_scale(std::string_view word);

// What the console answers for a word that is not plain: "'1O' is not a number: read as 1".
std::string read_as_answer(std::string_view word, const LengthReading& reading);

// A scale factor: the first number; "%" divides it by 100, "pt" multiplies by 1.3333, "pc" by
// 16, other letters are ignored. Nothing when the word holds no number.
std::optional<double> parse_scale(std::string_view word);

// An angle in radians: a number that ends in deg, grad, rad, turn or % (case-insensitive) or a
// bare number of degrees. Nothing for any other word.
std::optional<double> parse_angle(std::string_view word);

// An SVG colour value (hex forms, rgb()/hsl(), keywords, "none"). Nothing when it is none of
// these.
std::optional<geom::Color> parse_color(std::string_view word);

// A whole word read as a real or an integer (no suffix, no spaces, an optional leading "+").
// Nothing for a word longer than MAX_NUMBER_LENGTH.
std::optional<double> parse_real(std::string_view word);
std::optional<long long> parse_integer(std::string_view word);

} // namespace vantrel::console
