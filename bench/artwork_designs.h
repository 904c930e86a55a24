#pragma once
// Generated designs that look like what users open for cutting, as SVG text on a 600 x 400 mm
// page (one user unit a millimetre): glyphs whose closed cubic outlines hold counters, parts
// drawn with arcs and holed by circles and slots, a map whose coastlines hold lakes that hold
// islands, and the degenerate piles that drawings end up with (the same square stacked many
// times, squares around one centre). Sizes are counted in subpaths.
#include <string>

namespace vantrel::bench {

inline constexpr double artwork_page_w = 600, artwork_page_h = 400;

// One path per glyph: an outline of 8 to 12 cubics and one or two counters inside it.
std::string letters_svg(int subpaths);
// One path per part: a rounded rectangle (lines and arcs), round holes and a slot.
std::string holed_parts_svg(int subpaths);
// One path per shore: coastlines of 48 cubics, lakes inside them, islands inside the lakes,
// small islands in the sea between; each shore its own element, larger ones listed first.
std::string islands_svg(int subpaths);
// The same 1 x 1 square, count times.
std::string coincident_squares_svg(int count);
// Squares around one centre, 0.05 mm apart, the outermost listed first.
std::string concentric_squares_svg(int count);
// The same line, count times, as a DXF drawing.
std::string coincident_lines_dxf(int count);
// A file of 2 KB: a square used ten times in a group used ten times, five levels deep, which
// the load caps at its limit of copies.
std::string use_fan_out_svg();

} // namespace vantrel::bench
