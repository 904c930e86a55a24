/*
 * Writes doubles as the shortest decimal text that reads back to the same value, and reads SVG
 * numbers back, without any locale. format_number and format_real build on append_number, which
 * fills a 32-byte stack buffer through write_number. scan_number is the core reader. parse_number,
 * scan_number_with_suffix and the header's quantity templates wrap it; the scanners move a
 * caller-owned position only on success, and skip_space and skip_comma_space move it across
 * separators.
 */
#include "platform/geom/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace vantrel::geom {

std::size_t write_number(char* buf, double v) {
    // Both zeros compare equal to 0.0, so -0.0 is also written "0".
    if (v == 0.0) {
        buf[0] = '0';
        return 1;
    }
    if (std::isnan(v)) {
        std::string_view s = "nan";
        s.copy(buf, s.size());
        return s.size();
    }
    // With no precision argument, to_chars gives the shortest text that reads back to the same
    // value; infinities come out as "inf" or "-inf".
    auto r = std::to_chars(buf, buf + 32, v);
    return static_cast<std::size_t>(r.ptr - buf);
}

void append_number(std::string& out, double v) {
    char buf[32];
    out.append(buf, write_number(buf, v));
}

std::string format_number(double v) {
    std::string s;
    append_number(s, v);
    return s;
}

std::string format_real(double v) {
    std::string s = format_number(v);
    // Text that already holds a point or an exponent stays as it is, so 1e20 keeps "1e+20"; 600
    // gives "600" and then "600.0". Non-finite text is left alone.
    if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

namespace {

// Powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

bool scan_number(std::string_view text, std::size_t& pos, double& value) {
    const std::size_t n = text.size();
    std::size_t i = pos;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    // The digits as a whole number while it stays below 2^53, where a double holds it exactly.
    constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
    std::uint64_t whole = 0;
    bool exact = true;
    std::size_t fraction_digits = 0;
    // Each call folds one digit into whole and clears exact for good once whole reaches 2^53.
    // Because whole is below 2^53 before the multiply, whole * 10 + 9 cannot wrap a 64-bit value.
    const auto take = [&](char c) {
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        exact = exact && whole < exact_limit;
    };
    while (i < n && is_digit(text[i])) {
        if (exact)
            take(text[i]);
        ++i, ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) {
            if (exact)
                take(text[i]);
            ++i, ++digits, ++fraction_digits;
        }
    }
    if (digits == 0)
        return false;
    bool exponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        // Without a digit the exponent is not taken and i stays on the 'e', so "1em" reads 1 and
        // leaves "em" for a suffix scan.
        if (j < n && is_digit(text[j])) {
            while (j < n && is_digit(text[j]))
                ++j;
            i = j;
            exponent = true;
        }
    }
    double v = 0.0;
    // For "123.456", whole is 123456 and fraction_digits is 3, so v = 123456 / 1e3. Texts with
    // exponents, with mantissas past 2^53 or with more fraction digits than the 23-entry table
    // covers fall through to from_chars.
    if (exact && !exponent && fraction_digits < std::size(exact_powers_of_ten)) {
        // Both exact, so the one division rounds the decimal correctly, as from_chars does;
        // the numbers of a drawing almost always take this way.
        v = static_cast<double>(whole) / exact_powers_of_ten[fraction_digits];
    } else {
        // from_chars takes no leading '+'; the sign is applied here instead.
        const char* first = text.data() + mantissa;
        const char* last = text.data() + i;
        auto r = std::from_chars(first, last, v);
        // When the result is out of range, a '-' right after the exponent marker means underflow,
        // which reads as 0 ("1e-999"). Anything else ("1e999", "1e+999") fails with pos untouched.
        if (r.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; a number too large for a double is no number here.
            const std::string_view digits(first, static_cast<std::size_t>(last - first));
            const std::size_t e = digits.find_first_of("eE");
            if (e == std::string_view::npos || e + 1 >= digits.size() || digits[e + 1] != '-')
                return false;
            v = 0.0;
        } else if (r.ec != std::errc() || r.ptr != last) {
            return false;
        }
    }
    // By here at least one digit was seen, so text[pos] exists. The sign is applied last, so "-0"
    // gives -0.0.
    if (text[pos] == '-')
        v = -v;
    value = v;
    pos = i;
    return true;
}

void skip_space(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && is_svg_space(text[pos]))
        ++pos;
}

void skip_comma_space(std::string_view text, std::size_t& pos) {
    skip_space(text, pos);
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
        skip_space(text, pos);
    }
}

bool parse_number(std::string_view text, double& value) {
    std::size_t pos = 0;
    skip_space(text, pos);
    double v;
    if (!scan_number(text, pos, v))
        return false;
    skip_space(text, pos);
    if (pos != text.size())
        return false;
    value = v;
    return true;
}

bool scan_number_with_suffix(std::string_view text, std::size_t& pos, double& value,
                             std::string_view& suffix) {
    std::size_t i = pos;
    if (!scan_number(text, i, value))
        return false;
    std::size_t u = i;
    // A '%' makes up the whole suffix by itself; otherwise letters run on. So "12px" gives 12,
    // suffix "px" and pos 4, while "7" gives an empty suffix.
    if (u < text.size() && text[u] == '%') {
        ++u;
    } else {
        while (u < text.size() &&
               ((text[u] >= 'a' && text[u] <= 'z') || (text[u] >= 'A' && text[u] <= 'Z')))
            ++u;
    }
    suffix = text.substr(i, u - i);
    pos = u;
    return true;
}

} // namespace vantrel::geom
