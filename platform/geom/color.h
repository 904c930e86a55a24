#pragma once
// An SVG paint colour, packed as 32-bit ARGB (alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7), or a colour with no value (SVG "none"). A default Color has no value. An element
// whose stroke or fill is absent altogether holds std::optional<Color>{} instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::geom {

class Color {
public:
    constexpr Color() = default;
    static constexpr Color none() { return {}; }
    static constexpr Color from_argb(std::uint32_t argb) { return Color(argb); }
    static constexpr Color from_rgb(int r, int g, int b, int a = 255) {
        return Color((static_cast<std::uint32_t>(a & 0xff) << 24) |
                     (static_cast<std::uint32_t>(r & 0xff) << 16) |
                     (static_cast<std::uint32_t>(g & 0xff) << 8) |
                     static_cast<std::uint32_t>(b & 0xff));
    }

    // Reads a colour: #rgb, #rgba, #rrggbb, #rrggbbaa (alpha last, as CSS writes it),
    // rgb()/rgba() with whole numbers, reals or percentages (commas or spaces, "/ alpha" too),
    // hsl()/hsla() (hue a bare number in degrees or an angle with a unit), the 147 SVG
    // keywords (case-insensitive), "none" (no value), "transparent" (valued, all zero) and
    // "currentColor", which gives current_color. Nothing when the text is no colour.
    static std::optional<Color> parse(std::string_view text, Color current_color = none());

    constexpr bool has_value() const { return valued_; }
    // The packed value; 0 for a colour without value.
    constexpr std::uint32_t argb() const { return argb_; }
    constexpr int alpha() const { return static_cast<int>(argb_ >> 24); }
    constexpr int red() const { return static_cast<int>((argb_ >> 16) & 0xff); }
    constexpr int green() const { return static_cast<int>((argb_ >> 8) & 0xff); }
    constexpr int blue() const { return static_cast<int>(argb_ & 0xff); }
    constexpr bool is_opaque() const { return valued_ && alpha() == 255; }
    // Alpha as a real in [0, 1].
    double opacity() const { return alpha() / 255.0; }
    // The same colour with alpha = opacity x 255, rounded (halves to even); opacity is
    // clamped to [0, 1]. A colour without value stays without value.
    Color with_opacity(double opacity) const;
    // Folds stroke-opacity or fill-opacity in: alpha multiplied by opacity, rounded.
    Color with_opacity_folded(double opacity) const;

    // "#rrggbb" in lower case for an opaque colour, "#aarrggbb" (alpha first) for one that is
    // not fully opaque, "none" for no value: the program's text form. Note that parse() reads
    // eight digits with alpha last, so use to_css_text() for text that must read back.
    std::string to_text() const;
    // "#rrggbb" without the opacity ("none" for no value): the SVG saver's stroke/fill text.
    std::string to_rgb_text() const;
    // "#rrggbb" or "#rrggbbaa" (alpha last), which parse() reads back exactly.
    std::string to_css_text() const;

    // Integer form for the settings store: the packed ARGB value (0 to 0xffffffff), or -1 for
    // a colour without value. from_int() reads it back; a negative number from a 32-bit store
    // (other than -1) is taken as the same 32 bits.
    constexpr std::int64_t to_int() const { return valued_ ? std::int64_t(argb_) : -1; }
    static constexpr Color from_int(std::int64_t v) {
        if (v == -1)
            return none();
        return Color(static_cast<std::uint32_t>(v & 0xffffffff));
    }

    // Squared Euclidean distance of the red, green and blue bytes (alpha ignored).
    constexpr int rgb_distance_squared(Color o) const {
        const int dr = red() - o.red(), dg = green() - o.green(), db = blue() - o.blue();
        return dr * dr + dg * dg + db * db;
    }
    double rgb_distance(Color o) const;

    constexpr bool operator==(const Color& o) const {
        return valued_ == o.valued_ && argb_ == o.argb_;
    }

private:
    constexpr explicit Color(std::uint32_t argb)
        : argb_(argb)
        , valued_(true) {}
    std::uint32_t argb_ = 0;
    bool valued_ = false;
};

// The SVG 1.1 colour keywords (147 names, lower case, sorted), with their packed opaque value.
struct NamedColor {
    std::string_view name;
    std::uint32_t argb;
};
// The whole table; lookup is case-insensitive.
const NamedColor* named_colors_begin();
const NamedColor* named_colors_end();
std::optional<Color> color_by_name(std::string_view name);

} // namespace vantrel::geom
