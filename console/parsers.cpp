#include "console/parsers.h"

#include "kernel/base/errors.h"
#include "platform/geom/angle.h"
#include "platform/geom/ascii_case.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::console {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::size_t digits_from(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i]))
        ++i;
    return i;
}

// The end of a number starting at `start` (after its sign), or `start` when none starts there.
std::size_t number_end(std::string_view s, std::size_t start) {
    std::size_t i = start;
    if (i < s.size() && is_digit(s[i])) {
        i = digits_from(s, i);
        if (i < s.size() && s[i] == '.')
            i = digits_from(s, i + 1);
    } else if (i + 1 < s.size() && s[i] == '.' && is_digit(s[i + 1])) {
        i = digits_from(s, i + 1);
    } else {
        return start;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && is_digit(s[j]))
            i = digits_from(s, j);
    }
    return i;
}

// The whole text as a number of type T; nothing when any of it is left over.
template <class T> std::optional<T> from_whole(std::string_view digits) {
    T value{};
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// A whole word as a number: within the length cap, one leading "+" allowed and dropped.
template <class T> std::optional<T> whole_word_number(std::string_view word) {
    if (word.size() > MAX_NUMBER_LENGTH)
        return std::nullopt;
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty() || word.front() == '+')
        return std::nullopt;
    return from_whole<T>(word);
}

// Where the first number of a word starts and ends, and where its suffix ends.
struct NumberPlace {
    std::size_t start, number_end, suffix_end;
};

std::optional<NumberPlace> first_number_place(std::string_view word) {
    for (std::size_t pos = 0; pos < word.size(); ++pos) {
        const std::size_t start = word[pos] == '+' || word[pos] == '-' ? pos + 1 : pos;
        const std::size_t end = number_end(word, start);
        if (end == start)
            continue;
        std::size_t suffix_end = end;
        if (suffix_end < word.size() && word[suffix_end] == '%')
            ++suffix_end;
        else
            while (suffix_end < word.size() && is_letter(word[suffix_end]))
                ++suffix_end;
        return NumberPlace{pos, end, suffix_end};
    }
    return std::nullopt;
}

// The number at `place` in the word. Throws ValueError for one longer than MAX_NUMBER_LENGTH
// or out of the range of a double.
double number_at(std::string_view word, const NumberPlace& place) {
    const auto [pos, end, suffix_end] = place;
    if (end - pos > MAX_NUMBER_LENGTH)
        throw ValueError(fmt::format("a number of {} characters is too long", end - pos));
    const bool signed_number = word[pos] == '+' || word[pos] == '-';
    const std::size_t start = signed_number ? pos + 1 : pos;
    auto value = from_whole<double>(word.substr(start, end - start));
    if (!value) // out of range; reading on inside it would find a wrong number
        throw ValueError(fmt::format("the number {} is out of range", word.substr(pos, end - pos)));
    return word[pos] == '-' ? -*value : *value;
}

} // namespace

std::optional<NumberWithSuffix> first_number(std::string_view word) {
    const auto place = first_number_place(word);
    if (!place)
        return std::nullopt;
    return NumberWithSuffix{number_at(word, *place),
                            word.substr(place->number_end, place->suffix_end - place->number_end)};
}

namespace {

// The factor of a unit in scene units; nothing for letters that are no unit of a length.
// "%" is left to the caller, which knows the relative length.
std::optional<double> length_unit(std::string_view unit) {
    if (unit.empty() || unit == "px" || unit == "mil")
        return 1.0;
    if (unit == "in")
        return geom::SCENE_UNITS_PER_INCH;
    if (unit == "mm")
        return geom::SCENE_UNITS_PER_MM;
    if (unit == "cm")
        return geom::SCENE_UNITS_PER_MM * 10;
    if (unit == "pt")
        return 1.3333;
    if (unit == "pc")
        return 16.0;
    return std::nullopt;
}

std::optional<double> scale_unit(std::string_view unit) {
    if (unit.empty())
        return 1.0;
    if (unit == "%")
        return 0.01;
    if (unit == "pt")
        return 1.3333;
    if (unit == "pc")
        return 16.0;
    return std::nullopt;
}

// "nan", "inf" or "infinity" in any case, signed or not, with nothing or a unit after it.
template <class UnitOf> bool names_no_finite_number(std::string_view word, UnitOf unit_of) {
    if (!word.empty() && (word.front() == '+' || word.front() == '-'))
        word.remove_prefix(1);
    for (std::string_view name : {"infinity", "inf", "nan"})
        if (word.size() >= name.size() && geom::ascii_iequals(word.substr(0, name.size()), name))
            return unit_of(word.substr(name.size())).has_value();
    return false;
}

// The word's first number through `unit_of` (unknown letters count as no unit); nothing when
// the word holds no number. A word that names no finite number is refused: read by the rule
// as 0, it would put a shape or the head at the origin.
template <class UnitOf>
std::optional<LengthReading> read_with(std::string_view word, UnitOf unit_of) {
    if (names_no_finite_number(word, unit_of))
        throw ValueError(fmt::format("'{}' is not a number", word));
    const auto place = first_number_place(word);
    if (!place)
        return std::nullopt;
    const double number = number_at(word, *place);
    const auto factor =
        unit_of(word.substr(place->number_end, place->suffix_end - place->number_end));
    const std::size_t used_end = factor ? place->suffix_end : place->number_end;
    LengthReading reading;
    reading.value = number * factor.value_or(1.0);
    reading.plain = place->start == 0 && factor && place->suffix_end == word.size();
    reading.read_as = std::string(word.substr(place->start, used_end - place->start));
    return reading;
}

} // namespace

LengthReading read_length(std::string_view word, double relative_length) {
    auto reading = read_with(word, [&](std::string_view unit) -> std::optional<double> {
        if (unit == "%")
            return relative_length / 100.0;
        return length_unit(unit);
    });
    if (!reading)
        return LengthReading{0.0, false, "0"};
    return *reading;
}

double parse_length(std::string_view word, double relative_length) {
    return read_length(word, relative_length).value;
}

std::optional<LengthReading> read_scale(std::string_view word) {
    return read_with(word, scale_unit);
}

std::optional<double> parse_scale(std::string_view word) {
    auto reading = read_scale(word);
    if (!reading)
        return std::nullopt;
    return reading->value;
}

std::string read_as_answer(std::string_view word, const LengthReading& reading) {
    return fmt::format("'{}' is not a number: read as {}", word, reading.read_as);
}

std::optional<double> parse_angle(std::string_view word) {
    auto angle = geom::Angle::parse(word);
    if (!angle)
        return std::nullopt;
    return angle->to_radians();
}

std::optional<geom::Color> parse_color(std::string_view word) {
    return geom::Color::parse(word);
}

std::optional<double> parse_real(std::string_view word) {
    auto value = whole_word_number<double>(word);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<long long> parse_integer(std::string_view word) {
    return whole_word_number<long long>(word);
}

} // namespace vantrel::console
