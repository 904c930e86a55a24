// Fuzz-style tests of the small text parsers: random and mutated input never crashes or hangs,
// an error names an offset inside the text, and what reads writes back to the same value.
#include "platform/geom/angle.h"
#include "platform/geom/color.h"
#include "platform/geom/length.h"
#include "platform/geom/parse_error.h"
#include "platform/geom/transform_parser.h"
#include "platform/geom/testing/text_mutation.h"
#include "platform/geom/viewbox.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace vantrel::geom {
namespace {

// At most five edits each, without the long digit runs.
std::string mutate(std::mt19937& rng, std::string s, const std::string& alphabet) {
    return testing::mutate_text(rng, std::move(s), alphabet, 5);
}

TEST(TextFuzz, TransformLists) {
    std::mt19937 rng(31337);
    const std::string seeds[] = {"translate(10mm, 0) rotate(0.25turn)", "scale(1.49, 1, 3, 4)",
                                 "matrix(1 2 3 4 5 6)", "skewX(30) skewY(-1e1)",
                                 "rotate(45 10 10),scale(2)"};
    const std::string alphabet = "matrixscaleotkwXY() ,.-+e0123456789%mnurdg";
    TransformContext ctx{1000, 12204.7, 8267.7};
    for (int i = 0; i < 3000; ++i) {
        // Even iterations join two mutations of the empty string; odd ones mutate a seed.
        const std::string s = i % 2 ? mutate(rng, seeds[rng() % std::size(seeds)], alphabet)
                                    : mutate(rng, "", alphabet) + mutate(rng, "", alphabet);
        try {
            // Only finite matrices are round-tripped, through to_svg and a parse without an
            // explicit context.
            Matrix m = parse_transform(s, ctx);
            if (std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) &&
                std::isfinite(m.d) && std::isfinite(m.e) && std::isfinite(m.f)) {
                ASSERT_EQ(parse_transform(m.to_svg()), m) << s;
            }
        } catch (const ParseError& e) {
            // Any failure must be a ParseError whose offset lies within the text, the end
            // included.
            ASSERT_LE(e.offset(), s.size()) << s;
        }
    }
}

TEST(TextFuzz, ColoursLengthsAnglesViewBoxes) {
    std::mt19937 rng(4242);
    const std::string seeds[] = {"#ff0080",
                                 "rgb(10%, 20, 30)",
                                 "hsla(120deg, 50%, 50%, .5)",
                                 "cornflowerblue",
                                 "10mm",
                                 "0.25turn",
                                 "0 0 100 50",
                                 "xMidYMid slice"};
    const std::string alphabet = "#0123456789abcdefrgbhsla(),% .-mnturdgxXyY";
    for (int i = 0; i < 4000; ++i) {
        const std::string s = mutate(rng, seeds[rng() % std::size(seeds)], alphabet);
        // Only colours for which has_value() holds must survive CSS text. Every parsed colour must
        // also survive to_int and from_int.
        if (auto c = Color::parse(s)) {
            if (c->has_value()) {
                ASSERT_EQ(Color::parse(c->to_css_text()), c) << s;
            }
            ASSERT_EQ(Color::from_int(c->to_int()), *c);
        }
        // These results are discarded; the only check is that evaluating them does not crash or
        // hang.
        if (auto l = Length::parse(s))
            (void)l->resolve(96, 100);
        if (auto a = Angle::parse(s))
            (void)a->to_radians();
        if (auto v = ViewBox::parse(s))
            (void)viewbox_transform(*v, {0, 0, 10, 10});
        (void)PreserveAspectRatio::parse(s);
    }
}

} // namespace
} // namespace vantrel::geom
