#pragma once
// Reads an SVG transform list ("translate(10, 20) rotate(45)") into one matrix. The list
// "A B" gives A * B: B is applied to points first.
//
// Standard functions: matrix(a b c d e f), translate(tx [ty]), scale(sx [sy]),
// rotate(angle [cx cy]), skewX(angle), skewY(angle); arguments separated by commas and/or
// whitespace, function names case-insensitive; the empty list and "none" are the identity.
// Extensions the program uses:
// - scale(sx, sy, cx, cy): a scale about the point (cx, cy);
// - lengths with units wherever a coordinate stands (translate(10mm, 0), rotate's centre, the
//   e and f of matrix), resolved by the SVG length rule at ctx.ppi, % against ctx.width for
//   x and ctx.height for y;
// - angle units deg, grad, rad, turn and % of a turn (rotate(0.25turn)); a bare angle is in
//   degrees.
// Scale factors are plain numbers (a % factor is divided by 100).
#include "platform/geom/matrix.h"

#include <string_view>

namespace vantrel::geom {

struct TransformContext {
    double ppi = 96.0;       // user units per inch for lengths with units
    double width = 0.0;      // 100% of an x length
    double height = 0.0;     // 100% of a y length
    double font_size = 16.0; // 1em
};

// Throws ParseError (with the offset of the fault) on text that is not a transform list.
Matrix parse_transform(std::string_view text, const TransformContext& ctx = {});

} // namespace vantrel::geom
