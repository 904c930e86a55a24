/*
 * Parses an SVG-style transform list into one Matrix. list() handles "none" and the separators and
 * multiplies in each function's matrix in text order. function() reads a name and a parenthesised
 * argument list, first recording only where each argument starts. It then rescans the arguments as
 * numbers, lengths or angles according to the function kind, with lengths resolved through the
 * context's ppi, font size and width or height. Every error throws a ParseError carrying the byte
 * offset of the fault.
 */
#include "platform/geom/transform_parser.h"

#include "platform/geom/angle.h"
#include "platform/geom/ascii_case.h"
#include "platform/geom/length.h"
#include "platform/geom/number_format.h"
#include "platform/geom/parse_error.h"

#include <cctype>
#include <string>

namespace vantrel::geom {

namespace {

enum class Kind { Matrix, Translate, Scale, Rotate, SkewX, SkewY };

struct Parser {
    std::string_view text;
    const TransformContext& ctx;
    std::size_t pos = 0;

    // Every parse error leaves through here, carrying the byte offset of the fault.
    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw ParseError(what, at);
    }

    bool at_end() const { return pos >= text.size(); }

    // The name runs over letters only and is lowercased, so matching ignores case. An empty or
    // unknown name fails at the name's start.
    Kind function_name() {
        const std::size_t start = pos;
        while (!at_end() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
        std::string name;
        for (std::size_t i = start; i < pos; ++i)
            name += ascii_lower(text[i]);
        if (name == "matrix")
            return Kind::Matrix;
        if (name == "translate")
            return Kind::Translate;
        if (name == "scale")
            return Kind::Scale;
        if (name == "rotate")
            return Kind::Rotate;
        if (name == "skewx")
            return Kind::SkewX;
        if (name == "skewy")
            return Kind::SkewY;
        fail(name.empty() ? "expected a transform function"
                          : "unknown transform function '" + name + "'",
             start);
    }

    // Arguments as raw text positions, resolved per function afterwards.
    struct Arg {
        // Only the start offset is kept; each argument is rescanned once its kind is known.
        std::size_t at;
    };

    // A percentage becomes a fraction, so 50% gives 0.5; any other unit is rejected.
    double number_arg(std::size_t at) const {
        std::size_t p = at;
        Length l;
        if (!scan_length(text, p, l))
            fail("expected a number", at);
        if (l.unit == LengthUnit::Percent)
            return l.value / 100.0;
        if (l.unit != LengthUnit::None)
            fail("a scale factor takes no unit", at);
        return l.value;
    }
    // reference is the width or height that a percentage resolves against.
    double length_arg(std::size_t at, double reference) const {
        std::size_t p = at;
        Length l;
        if (!scan_length(text, p, l))
            fail("expected a length", at);
        return l.resolve(LengthContext{ctx.ppi, reference, ctx.font_size});
    }
    double angle_arg(std::size_t at) const {
        std::size_t p = at;
        Angle a;
        if (!scan_angle(text, p, a))
            fail("expected an angle", at);
        return a.to_radians();
    }

    Matrix function() {
        const std::size_t name_at = pos;
        Kind kind = function_name();
        skip_space(text, pos);
        if (at_end() || text[pos] != '(')
            fail("expected '('", pos);
        ++pos;
        skip_space(text, pos);
        Arg args[6];
        int count = 0;
        if (!at_end() && text[pos] == ')') {
            ++pos;
        } else {
            while (true) {
                // The limit is checked before scanning, so a seventh argument fails at its own
                // offset.
                if (count == 6)
                    fail("too many arguments", pos);
                const std::size_t at = pos;
                // Step over one argument (a number with letters or % glued to it); its unit is
                // checked when the function's kind says what the argument is.
                double v;
                // Only the number is checked here; the glued % or letters are skipped and judged
                // later by number_arg, length_arg or angle_arg.
                if (!scan_number(text, pos, v))
                    fail("expected a number", at);
                if (!at_end() && text[pos] == '%') {
                    ++pos;
                } else {
                    while (!at_end() && std::isalpha(static_cast<unsigned char>(text[pos])))
                        ++pos;
                }
                args[count++] = {at};
                skip_space(text, pos);
                if (at_end())
                    fail("expected ')'", pos);
                if (text[pos] == ')') {
                    ++pos;
                    break;
                }
                // The comma is optional. After a comma the loop expects another number, so a
                // trailing comma before ')' fails with "expected a number".
                if (text[pos] == ',') {
                    ++pos;
                    skip_space(text, pos);
                }
            }
        }
        // Arity errors point at the function name, not at an argument.
        auto arity_error = [&](const char* want) {
            fail(std::string("wrong number of arguments (") + want + ")", name_at);
        };
        switch (kind) {
        case Kind::Matrix:
            if (count != 6)
                arity_error("matrix takes 6");
            // The four linear entries are plain numbers, while e and f are lengths resolved
            // against the context's width and height.
            return {number_arg(args[0].at),
                    number_arg(args[1].at),
                    number_arg(args[2].at),
                    number_arg(args[3].at),
                    length_arg(args[4].at, ctx.width),
                    length_arg(args[5].at, ctx.height)};
        case Kind::Translate:
            if (count != 1 && count != 2)
                arity_error("translate takes 1 or 2");
            // A missing second translation is 0.
            return Matrix::translation(length_arg(args[0].at, ctx.width),
                                       count == 2 ? length_arg(args[1].at, ctx.height) : 0.0);
        case Kind::Scale: {
            if (count != 1 && count != 2 && count != 4)
                arity_error("scale takes 1, 2 or 4");
            const double sx = number_arg(args[0].at);
            // A single argument scales both axes alike; the third and fourth arguments are lengths
            // resolved against width and height.
            const double sy = count >= 2 ? number_arg(args[1].at) : sx;
            if (count == 4)
                return Matrix::scaling(sx, sy, length_arg(args[2].at, ctx.width),
                                       length_arg(args[3].at, ctx.height));
            return Matrix::scaling(sx, sy);
        }
        case Kind::Rotate:
            if (count != 1 && count != 3)
                arity_error("rotate takes 1 or 3");
            // The two optional extra arguments are lengths resolved against width and height,
            // passed after the angle.
            if (count == 3)
                return Matrix::rotation(angle_arg(args[0].at), length_arg(args[1].at, ctx.width),
                                        length_arg(args[2].at, ctx.height));
            return Matrix::rotation(angle_arg(args[0].at));
        case Kind::SkewX:
            if (count != 1)
                arity_error("skewX takes 1");
            return Matrix::skewing_x(angle_arg(args[0].at));
        case Kind::SkewY:
            if (count != 1)
                arity_error("skewY takes 1");
            return Matrix::skewing_y(angle_arg(args[0].at));
        }
        // Reached only if kind held none of the listed values.
        return {};
    }

    Matrix list() {
        Matrix m;
        skip_space(text, pos);
        // "none" counts only when nothing else follows it. Otherwise parsing goes on from pos, so
        // "none rotate(1)" fails on the unknown name "none".
        if (text.substr(pos).starts_with("none")) {
            std::size_t p = pos + 4;
            skip_space(text, p);
            if (p == text.size())
                return m;
        }
        bool first = true;
        while (true) {
            skip_space(text, pos);
            if (at_end())
                break;
            // A single comma may separate functions, but not lead the list; a comma at the end of
            // the text fails.
            if (!first && text[pos] == ',') {
                ++pos;
                skip_space(text, pos);
                if (at_end())
                    fail("expected a transform function", pos);
            }
            // Each function's matrix is multiplied on the right of what has been read so far.
            m = m * function();
            first = false;
        }
        return m;
    }
};

} // namespace

// Each call builds its own Parser, so no state carries over between calls.
Matrix parse_transform(std::string_view text, const TransformContext& ctx) {
    Parser p{text, ctx};
    return p.list();
}

} // namespace vantrel::geom
