#pragma once
// A picture of paths as a small standalone SVG document, to look at geometry from a test
// (write the text to a file and open it). Not the program's SVG writer.
#include "platform/geom/path.h"

#include <span>
#include <string>

namespace vantrel::geom {

// Each path stroked in its own colour (cycling through a few), unfilled, in a viewBox that is
// the paths' bounds with a 5% margin.
std::string debug_svg(std::span<const Path> paths, double stroke_width = 1.0);

} // namespace vantrel::geom
