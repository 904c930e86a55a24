/*
 * Reads colour text into Color and writes Color back as hex text. Color::parse trims the text and
 * dispatches on its shape: a leading '#' goes to parse_hex, and a parenthesised call goes to
 * parse_rgb or parse_hsl, which both split their arguments with function_args. Anything else goes
 * to three special keywords or the named-colour table. Every channel computed from a real passes
 * through to_byte, which clamps to 0..255 and rounds.
 */
#include "platform/geom/color.h"

#include "platform/geom/angle.h"
#include "platform/geom/ascii_case.h"
#include "platform/geom/hex_digit.h"
#include "platform/geom/number_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vantrel::geom {

namespace {

int to_byte(double v) {
    if (!(v > 0.0))
        return 0; // NaN too (a hue of 1e308turn)
    if (v >= 255.0)
        return 255;
    return static_cast<int>(std::nearbyint(v));
}

std::optional<Color> parse_hex(std::string_view h) {
    int v[8];
    // The length is checked before the loop because v has only eight slots; any length other than
    // 3, 4, 6 or 8 (0, 5 and 7 included) reaches the final nullopt.
    if (h.size() > 8)
        return std::nullopt;
    for (std::size_t i = 0; i < h.size(); ++i)
        if ((v[i] = hex_digit_value(h[i])) < 0)
            return std::nullopt;
    // Short forms widen each digit by 17, so "#f0a" gives ff, 00, aa; in the four- and eight-digit
    // forms the last group is alpha.
    switch (h.size()) {
    case 3:
        return Color::from_rgb(v[0] * 17, v[1] * 17, v[2] * 17);
    case 4:
        return Color::from_rgb(v[0] * 17, v[1] * 17, v[2] * 17, v[3] * 17);
    case 6:
        return Color::from_rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    case 8:
        return Color::from_rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5],
                               v[6] * 16 + v[7]);
    }
    return std::nullopt;
}

// One argument of rgb()/hsl(): a number, optionally with '%' or (for a hue) an angle unit.
struct Component {
    double value = 0.0;
    bool percent = false;
    // The ASCII letters straight after the number, viewing the body; empty when there are none or
    // when percent is set.
    std::string_view unit;
};

// Reads "name(args)" into up to four components. Separators: commas, whitespace, or '/'
// before the alpha. Returns the count, or -1 when the text does not read.
int function_args(std::string_view body, Component* out) {
    std::size_t pos = 0;
    int count = 0;
    skip_space(body, pos);
    while (pos < body.size()) {
        if (count == 4)
            return -1;
        double v;
        if (!scan_number(body, pos, v))
            return -1;
        Component c{v, false, {}};
        if (pos < body.size() && body[pos] == '%') {
            c.percent = true;
            ++pos;
        } else {
            std::size_t u = pos;
            while (u < body.size() && std::isalpha(static_cast<unsigned char>(body[u])))
                ++u;
            c.unit = body.substr(pos, u - pos);
            pos = u;
        }
        out[count++] = c;
        skip_space(body, pos);
        // Separators are optional, so "1 2 3" reads; a separator with nothing after it, as in
        // "1,2,3,", rejects the list.
        if (pos < body.size() && (body[pos] == ',' || body[pos] == '/')) {
            ++pos;
            skip_space(body, pos);
            if (pos == body.size())
                return -1;
        }
    }
    return count;
}

// 50% and 0.5 both give 127.5, which to_byte rounds to 128.
double alpha_of(const Component& c) {
    return c.percent ? c.value * 255.0 / 100.0 : c.value * 255.0;
}

// Plain numbers are bytes and percentages scale by 2.55; out-of-range values clamp, so 300 gives
// 255 and -20 gives 0. A unit on any argument rejects the colour.
std::optional<Color> parse_rgb(std::string_view body) {
    Component c[4];
    const int n = function_args(body, c);
    if (n != 3 && n != 4)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        if (!c[i].unit.empty())
            return std::nullopt;
        rgb[i] = to_byte(c[i].percent ? c[i].value * 255.0 / 100.0 : c[i].value);
    }
    int a = 255;
    if (n == 4) {
        if (!c[3].unit.empty())
            return std::nullopt;
        a = to_byte(alpha_of(c[3]));
    }
    return Color::from_rgb(rgb[0], rgb[1], rgb[2], a);
}

// One channel of the HSL conversion. A single wrap suffices because h starts in [0, 1) and is
// shifted by at most one third. A NaN h fails every comparison and yields m1.
double hue_to_rgb(double m1, double m2, double h) {
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

std::optional<Color> parse_hsl(std::string_view body) {
    Component c[4];
    const int n = function_args(body, c);
    if (n != 3 && n != 4)
        return std::nullopt;
    double hue_deg = c[0].value;
    if (c[0].percent)
        return std::nullopt;
    // The unit is checked by parsing "0" plus the unit as an Angle and keeping only its unit,
    // while the number stays c[0].value.
    if (!c[0].unit.empty()) {
        std::string text = "0";
        text.append(c[0].unit);
        auto unit = Angle::parse(text);
        if (!unit)
            return std::nullopt;
        hue_deg = Angle{c[0].value, unit->unit}.to_degrees();
    }
    if (!c[1].unit.empty() || !c[2].unit.empty())
        return std::nullopt;
    // Saturation and lightness are percentages; a bare number is read as one too.
    const double s = std::clamp(c[1].value / 100.0, 0.0, 1.0);
    const double l = std::clamp(c[2].value / 100.0, 0.0, 1.0);
    // Any hue maps into [0, 1): -120 gives fmod -120, plus 360 is 240, so h = 2/3, blue.
    const double h = std::fmod(std::fmod(hue_deg, 360.0) + 360.0, 360.0) / 360.0;
    // For hsl(120, 100%, 25%), m2 = 0.5 and m1 = 0. At h = 1/3, red returns m1 = 0, green returns
    // m2 (127.5, rounded to 128) and blue at 0 returns 0, giving #008000.
    const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s;
    const double m1 = l * 2 - m2;
    int a = 255;
    if (n == 4) {
        if (!c[3].unit.empty())
            return std::nullopt;
        a = to_byte(alpha_of(c[3]));
    }
    return Color::from_rgb(to_byte(hue_to_rgb(m1, m2, h + 1.0 / 3) * 255),
                           to_byte(hue_to_rgb(m1, m2, h) * 255),
                           to_byte(hue_to_rgb(m1, m2, h - 1.0 / 3) * 255), a);
}

void append_hex(std::string& s, int byte) {
    static constexpr char digits[] = "0123456789abcdef";
    s += digits[(byte >> 4) & 0xf];
    s += digits[byte & 0xf];
}

} // namespace

// A '(' anywhere selects the function form, which needs ')' as the last character; spaces before
// '(' are trimmed from the name, and the name is matched without ASCII case.
std::optional<Color> Color::parse(std::string_view text, Color current_color) {
    std::size_t b = 0, e = text.size();
    while (b < e && is_svg_space(text[b]))
        ++b;
    while (e > b && is_svg_space(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
    if (text.empty())
        return std::nullopt;
    if (text[0] == '#')
        return parse_hex(text.substr(1));
    const std::size_t open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')')
            return std::nullopt;
        std::string_view name = text.substr(0, open);
        while (!name.empty() && is_svg_space(name.back()))
            name.remove_suffix(1);
        const std::string_view body = text.substr(open + 1, text.size() - open - 2);
        if (ascii_iequals(name, "rgb") || ascii_iequals(name, "rgba"))
            return parse_rgb(body);
        if (ascii_iequals(name, "hsl") || ascii_iequals(name, "hsla"))
            return parse_hsl(body);
        return std::nullopt;
    }
    // None of these three names is in the colour table, so they are checked here first.
    if (ascii_iequals(text, "none"))
        return none();
    if (ascii_iequals(text, "transparent"))
        return from_argb(0);
    if (ascii_iequals(text, "currentcolor"))
        return current_color;
    return color_by_name(text);
}

// Keeps the red, green and blue bits and replaces only the top byte.
Color Color::with_opacity(double opacity) const {
    if (!valued_)
        return *this;
    const int a = to_byte(std::clamp(opacity, 0.0, 1.0) * 255.0);
    return from_argb((argb_ & 0x00ffffffu) | (static_cast<std::uint32_t>(a) << 24));
}

// An opaque colour folded by 0.5 gets alpha 128; folding again gives 128/255 × 0.5 × 255 = 64.
Color Color::with_opacity_folded(double opacity) const {
    if (!valued_)
        return *this;
    return with_opacity(this->opacity() * std::clamp(opacity, 0.0, 1.0));
}

// Alpha leads and is written only below 255, so opaque colours give seven characters and others
// nine.
std::string Color::to_text() const {
    if (!valued_)
        return "none";
    std::string s = "#";
    if (alpha() != 255)
        append_hex(s, alpha());
    append_hex(s, red());
    append_hex(s, green());
    append_hex(s, blue());
    return s;
}

std::string Color::to_rgb_text() const {
    if (!valued_)
        return "none";
    std::string s = "#";
    append_hex(s, red());
    append_hex(s, green());
    append_hex(s, blue());
    return s;
}

// Alpha goes after the colour, the order parse_hex reads for eight digits.
std::string Color::to_css_text() const {
    if (!valued_)
        return "none";
    std::string s = to_rgb_text();
    if (alpha() != 255)
        append_hex(s, alpha());
    return s;
}

double Color::rgb_distance(Color o) const {
    return std::sqrt(double(rgb_distance_squared(o)));
}

} // namespace vantrel::geom
