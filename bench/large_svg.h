#pragma once
#include <filesystem>
#include <string_view>

namespace vantrel::bench {

// Writes (to the temporary folder) an SVG of `path_count` paths in groups of 100, styled by a
// class sheet the way drawing programs export, and returns its path.
std::filesystem::path generate_large_svg(std::string_view file_name, int path_count);

} // namespace vantrel::bench
