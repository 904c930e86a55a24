#include "console/parsers.h"

#include "kernel/base/errors.h"
#include "platform/geom/angle.h"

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

} // namespace

std::optional<NumberWithSuffix> first_number(std::string_view word) {
    for (std::size_t pos = 0; pos < word.size(); ++pos) {
        std::size_t start = pos;
        bool negative = false;
        if (word[pos] == '+' || word[pos] == '-') {
            negative = word[pos] == '-';
            start = pos + 1;
        }
        std::size_t end = number_end(word, start);
        if (end == start)
            continue;
        if (end - pos > MAX_NUMBER_LENGTH)
            throw ValueError(fmt::format("a number of {} characters is too long", end - pos));
        auto value = from_whole<double>(word.substr(start, end - start));
        if (!value) // out of range; reading on inside it would find a wrong number
            throw ValueError(fmt::format("the number {} is out of range", word.substr(pos, end - pos)));
        std::size_t suffix_end = end;
        if (suffix_end < word.size() && word[suffix_end] == '%')
            ++suffix_end;
        else
            while (suffix_end < word.size() && is_letter(word[suffix_end]))
                ++suffix_end;
        return NumberWithSuffix{negative ? -*value : *value, word.substr(end, suffix_end - end)};
    }
    return std::nullopt;
}

double parse_length(std::string_view word, double relative_length) {
    auto number = first_number(word);
    if (!number)
        return 0.0;
    const double v = number->value;
    const std::string_view unit = number->suffix;
    if (unit == "in")
        return v * geom::SCENE_UNITS_PER_INCH;
    if (unit == "mm")
        return v * geom::SCENE_UNITS_PER_MM;
    if (unit == "cm")
        return v * (geom::SCENE_UNITS_PER_MM * 10);
    if (unit == "%")
        return v * relative_length / 100.0;
    if (unit == "pt")
        return v * 1.3333;
    if (unit == "pc")
        return v * 16.0;
    return v;
}

std::optional<double> parse_scale(std::string_view word) {
    auto number = first_number(word);
    if (!number)
        return std::nullopt;
    if (number->suffix == "%")
        return number->value / 100.0;
    if (number->suffix == "pt")
        return number->value * 1.3333;
    if (number->suffix == "pc")
        return number->value * 16.0;
    return number->value;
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
