#pragma once
#include <filesystem>
#include <string_view>

namespace vantrel::bench {

// Writes (to the temporary folder) an SVG of `path_count` paths in groups of 100, styled by a
// class sheet the way drawing programs export, on an 800 x 800 px page, and returns its path.
// Each path is a line and a cubic whose points lie within `path_span` px of its start: the
// default spans the page (long strokes from edge to edge); a span of a few mm (10 to 20 px)
// gives artwork like lettering or small parts.
std::filesystem::path generate_large_svg(std::string_view file_name, int path_count,
                                         double path_span = 800.0);

} // namespace vantrel::bench
