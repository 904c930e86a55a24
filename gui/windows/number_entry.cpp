#include "gui/windows/number_entry.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <system_error>

namespace vantrel::gui {
namespace {

// 2^63: the first magnitude a 64-bit integer cannot hold (its least, -2^63, it can).
constexpr double WHOLE_NUMBER_LIMIT = 9223372036854775808.0;

std::string_view number_trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string note_pattern(const Translate& translate, const char* pattern) {
    return translate ? translate(pattern) : std::string(pattern);
}

// The pattern filled in; a translated pattern that does not fit its arguments falls back to
// the English one, so a slip in the catalogue never takes the message away.
template <class... Args>
std::string note_filled(const Translate& translate, const char* pattern, const Args&... args) {
    try {
        return fmt::format(fmt::runtime(note_pattern(translate, pattern)), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(pattern), args...);
    }
}

} // namespace

NumberEntry read_number_entry(std::string_view text, const NumberRange& range) {
    std::string_view number = number_trimmed(text);
    if (number.empty())
        return {NumberVerdict::Empty};
    if (number.front() == '+' && number.size() > 1 && number[1] != '-')
        number.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return {NumberVerdict::NotANumber};
    if (std::isnan(value))
        return {NumberVerdict::NotANumber};
    // "inf" is a word to a user; "1e999" is a figure too large.
    if (std::isinf(value) && number.find_first_of("iI") != std::string_view::npos)
        return {NumberVerdict::NotANumber};
    if (error == std::errc::result_out_of_range) {
        // The conversion leaves the value alone then. A negative exponent made a figure too
        // small to hold, as good as zero; any other, one too large.
        const auto exponent = number.find_first_of("eE");
        if (exponent == std::string_view::npos || exponent + 1 >= number.size() ||
            number[exponent + 1] != '-')
            return {NumberVerdict::TooLarge};
        value = 0.0;
    }
    if (std::isinf(value))
        return {NumberVerdict::TooLarge};
    NumberVerdict verdict = NumberVerdict::Taken;
    if (range.whole && std::trunc(value) != value) {
        if (!range.cut)
            return {NumberVerdict::NotWhole};
        value = std::trunc(value);
        verdict = NumberVerdict::Cut;
    }
    // A bound the number passes says more than its size does.
    if ((range.min && value < *range.min) || (range.max && value > *range.max))
        return {NumberVerdict::OutOfRange};
    if (range.whole && (value >= WHOLE_NUMBER_LIMIT || value < -WHOLE_NUMBER_LIMIT))
        return {NumberVerdict::TooLarge};
    // -0 shows and stores as 0.
    return {verdict, value == 0.0 ? 0.0 : value};
}

std::string number_text(double value) {
    if (std::trunc(value) == value && std::abs(value) < 1e15)
        return fmt::format("{}", static_cast<long long>(value));
    return fmt::format("{}", value);
}

std::string number_entry_note(std::string_view text, const NumberEntry& entry,
                              const NumberRange& range, const Translate& translate) {
    const std::string typed(number_trimmed(text));
    switch (entry.verdict) {
    case NumberVerdict::Taken:
        return {};
    case NumberVerdict::Cut:
        return note_filled(translate, "{} is taken as {}: this field holds whole numbers.", typed,
                           number_text(entry.value));
    case NumberVerdict::NotWhole:
        return note_filled(translate, "{} is not a whole number: the field keeps its value.",
                           typed);
    case NumberVerdict::Empty:
        return note_pattern(translate, "The field was empty: it keeps its value.");
    case NumberVerdict::NotANumber:
        return note_filled(translate, "\"{}\" is not a number: the field keeps its value.", typed);
    case NumberVerdict::TooLarge:
        return note_filled(translate, "{} is too large: the field keeps its value.", typed);
    case NumberVerdict::Refused:
        return note_filled(translate, "{} is not taken here: the field keeps its value.", typed);
    case NumberVerdict::OutOfRange:
        if (range.min && range.max)
            return note_filled(translate, "{} is not from {} to {}: the field keeps its value.",
                               typed, number_text(*range.min), number_text(*range.max));
        if (range.min)
            return note_filled(translate, "{} is below {}: the field keeps its value.", typed,
                               number_text(*range.min));
        return note_filled(translate, "{} is above {}: the field keeps its value.", typed,
                           number_text(range.max.value_or(0.0)));
    }
    return {};
}

} // namespace vantrel::gui
