/*
 * Builds a standalone SVG text of the given paths. It first unions their bounding boxes to size
 * the viewBox, then writes one unfilled, stroked path element per input path. Path data comes from
 * append_path_data and numbers from append_number.
 */
#include "platform/geom/debug_svg.h"

#include "platform/geom/number_format.h"
#include "platform/geom/path_data.h"

#include <algorithm>

namespace vantrel::geom {

std::string debug_svg(std::span<const Path> paths, double stroke_width) {
    static constexpr const char* colours[] = {"black", "red", "blue", "green", "orange", "purple"};
    BBox box;
    for (const Path& p : paths)
        box.include(p.bbox());
    // With no paths, or only empty ones, the viewBox falls back to the unit square, so the output
    // still has a usable size.
    if (box.empty())
        box = BBox(0, 0, 1, 1);
    // The margin is 5% of the larger side and never below 0.05: a box 200 wide and 50 high gets
    // margin 10 and viewBox "-10 -10 220 70".
    const double margin = std::max({box.width(), box.height(), 1.0}) * 0.05;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    append_number(s, box.min_x - margin);
    s += ' ';
    append_number(s, box.min_y - margin);
    s += ' ';
    append_number(s, box.width() + 2 * margin);
    s += ' ';
    append_number(s, box.height() + 2 * margin);
    s += "\">\n";
    std::size_t i = 0;
    for (const Path& p : paths) {
        s += "<path fill=\"none\" stroke=\"";
        // Colours cycle in order, so the seventh path is black again.
        s += colours[i++ % std::size(colours)];
        s += "\" stroke-width=\"";
        append_number(s, stroke_width);
        s += "\" d=\"";
        append_path_data(s, p);
        s += "\"/>\n";
    }
    s += "</svg>\n";
    return s;
}

} // namespace vantrel::geom
