#include "kernel/base/textform.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "kernel/base/rounding.h"

namespace vantrel {

std::string real_repr(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Shortest digits first, then laid out the way the listings show reals: positional from
    // 1e-4 up to 1e16, scientific with a two-digit exponent outside that range.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, end);
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    auto e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    int exponent = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            auto int_len = static_cast<std::size_t>(exponent + 1);
            if (digits.size() <= int_len) {
                out += digits + std::string(int_len - digits.size(), '0') + ".0";
            } else {
                out += digits.substr(0, int_len) + "." + digits.substr(int_len);
            }
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1)
        out += "." + digits.substr(1);
    out += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

std::string color_text(Color color) {
    unsigned a = (color.argb >> 24) & 0xff, r = (color.argb >> 16) & 0xff,
             g = (color.argb >> 8) & 0xff, b = color.argb & 0xff;
    if (a == 0xff)
        return fmt::format("#{:02x}{:02x}{:02x}", r, g, b);
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", r, g, b, a);
}

namespace {
std::string quote(const std::string& s) {
    // Single quotes unless the text holds one and no double quote, as the listings show texts.
    char q = (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) ? '"' : '\'';
    std::string out(1, q);
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c == static_cast<unsigned char>(q))
                out += std::string("\\") + q;
            else if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\x{:02x}", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out + q;
}

std::string bytes_repr(const Bytes& bytes) {
    std::string out = "b'";
    for (auto c : bytes) {
        if (c == '\\' || c == '\'')
            out += std::string("\\") + static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    return out + "'";
}

std::string form(const Value& value, bool quoted) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "None";
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "True" : "False";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return fmt::format("{}", x);
            else if constexpr (std::is_same_v<T, double>)
                return real_repr(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return quoted ? quote(x) : x;
            else if constexpr (std::is_same_v<T, Color>)
                return color_text(x);
            else if constexpr (std::is_same_v<T, Bytes>)
                return bytes_repr(x);
            else if constexpr (std::is_same_v<T, std::shared_ptr<const List>>) {
                if (!x)
                    return "[]";
                std::string out = x->is_tuple ? "(" : "[";
                for (std::size_t i = 0; i < x->items.size(); ++i) {
                    if (i)
                        out += ", ";
                    out += form(x->items[i], true);
                }
                if (x->is_tuple && x->items.size() == 1)
                    out += ",";
                return out + (x->is_tuple ? ")" : "]");
            } else if constexpr (std::is_same_v<T, ObjectPtr>)
                return x ? (quoted ? x->repr() : x->str()) : "None";
            else
                return "<function>";
        },
        value.storage());
}
} // namespace

std::string str_of(const Value& value) { return form(value, false); }
std::string repr_of(const Value& value) { return form(value, true); }

std::string format_text(std::string_view format, std::initializer_list<Value> args) {
    std::string out;
    auto arg = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string_view::npos)
            flags += format[i++];
        std::string width;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            width += format[i++];
        std::string precision;
        if (i < format.size() && format[i] == '.') {
            precision = ".";
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                precision += format[i++];
            if (precision == ".")
                precision = ".0";
        }
        if (i >= format.size() || arg == args.end()) {
            out.append(format.substr(start, i - start));
            continue;
        }
        char conv = format[i++];
        const Value& v = *arg;
        std::string align, sign, zero, alt;
        for (char f : flags) {
            if (f == '-')
                align = "<";
            else if (f == '+')
                sign = "+";
            else if (f == ' ' && sign.empty())
                sign = " ";
            else if (f == '0')
                zero = "0";
            else if (f == '#')
                alt = "#";
        }
        if (!align.empty())
            zero.clear();
        auto spec = [&](const std::string& type, bool numeric) {
            std::string s = "{:" + align + (numeric ? sign + alt + zero : std::string()) + width;
            if (!precision.empty() && type != "d" && type != "x" && type != "X")
                s += precision;
            return s + type + "}";
        };
        std::string piece;
        double real = v.to_real().value_or(0.0);
        switch (conv) {
        case 's':
        case 'r': {
            std::string text = conv == 's' ? str_of(v) : repr_of(v);
            if (!precision.empty())
                text = text.substr(0, static_cast<std::size_t>(std::stoul(precision.substr(1))));
            piece = fmt::format(fmt::runtime("{:" + (align.empty() ? std::string(">") : align) + width + "}"), text);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
            piece = fmt::format(fmt::runtime(spec("d", true)),
                                v.is_int() ? v.as_int() : trunc_int(real));
            break;
        case 'x':
        case 'X':
            piece = fmt::format(fmt::runtime(spec(std::string(1, conv), true)),
                                v.is_int() ? v.as_int() : trunc_int(real));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (precision.empty() && conv != 'g' && conv != 'G')
                precision = ".6";
            piece = fmt::format(fmt::runtime(spec(std::string(1, conv), true)), real);
            break;
        case 'c':
            piece = v.is_int() ? std::string(1, static_cast<char>(v.as_int())) : str_of(v).substr(0, 1);
            break;
        default:
            out.append(format.substr(start, i - start));
            continue;
        }
        out += piece;
        ++arg;
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace vantrel
