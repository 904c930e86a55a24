/*
 * Small parsers of SVG attribute and property text. They trim, strip a namespace prefix, take the
 * first list item, read paints and opacities, handle text white space, unquote font families,
 * estimate path segment counts and find reference attributes. They work on string views and
 * allocate only where they return a std::string.
 */
#include "platform/svg/attribute_text.h"

#include "platform/geom/number_format.h"
#include "platform/svg/document.h"

#include <algorithm>

namespace vantrel::svg::detail {

std::string_view trim(std::string_view s) {
    while (!s.empty() && geom::is_svg_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && geom::is_svg_space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view local_name(std::string_view qualified) {
    const auto colon = qualified.find(':');
    // Only the first colon splits, so "a:b:c" gives "b:c".
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string_view first_of_list(std::string_view text) {
    text = trim(text);
    // Without a separator, end is npos and substr returns the whole trimmed text; an empty text
    // gives an empty view.
    const auto end = text.find_first_of(" \t\r\n,");
    return text.substr(0, end);
}

std::optional<geom::Color> parse_paint(std::string_view text, geom::Color current) {
    text = trim(text);
    if (text.starts_with("url(")) {
        const auto close = text.find(')');
        // Whatever follows the closing parenthesis is the fallback colour; a url( without a
        // fallback, or with no closing parenthesis, gives none.
        text = close == std::string_view::npos ? std::string_view{} : trim(text.substr(close + 1));
        if (text.empty())
            return geom::Color::none();
    }
    return geom::Color::parse(text, current);
}

std::optional<double> parse_opacity(std::string_view text) {
    text = trim(text);
    double scale = 1.0;
    // "50%" is read as 50 and scaled to 0.5. The result is clamped, so 1.5 gives 1 and -0.2 gives
    // 0; text that is no number gives nothing.
    if (text.ends_with('%')) {
        text.remove_suffix(1);
        scale = 0.01;
    }
    double v = 0.0;
    if (!geom::parse_number(text, v))
        return std::nullopt;
    return std::clamp(v * scale, 0.0, 1.0);
}

std::string handle_white_space(std::string_view raw, bool preserve) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (c == '\n' || c == '\r') {
            if (preserve)
                out += ' ';
            continue;
        }
        if (c == '\t')
            c = ' ';
        // Without preserve, a space is dropped at the start or after another space, so "  a \t b"
        // gives "a b" once the trailing space is trimmed.
        if (!preserve && c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    if (!preserve && !out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string unquoted(std::string_view s) {
    s = trim(s);
    // Quotes come off only when both ends hold the same quote and it appears nowhere inside, so
    // "'a','b'" is kept as it is.
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front() &&
        s.substr(1, s.size() - 2).find(s.front()) == std::string_view::npos) {
        s = s.substr(1, s.size() - 2);
    }
    return std::string(s);
}

std::size_t command_count(std::string_view d) {
    std::size_t n = 0;
    for (char c : d) {
        // e and E are not counted because they appear in exponents such as 1e5; every other ASCII
        // letter counts as one command.
        if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && c != 'e' && c != 'E')
            ++n;
    }
    return n;
}

std::optional<std::string_view> href_of(const Values& values) {
    if (auto v = values.find_own("xlink:href"))
        return v;
    if (auto v = values.find_own("href"))
        return v;
    std::optional<std::string_view> found;
    // The fallback takes the first attribute ending in ":href" whose prefix, looked up in values,
    // equals the XLink namespace; "x:href" checks values.get("x").
    values.own().for_each([&](std::string_view name, std::string_view value) {
        if (!found && name.ends_with(":href") &&
            values.get(name.substr(0, name.size() - 5)) == xlink_namespace) {
            found = value;
        }
    });
    return found;
}

} // namespace vantrel::svg::detail
