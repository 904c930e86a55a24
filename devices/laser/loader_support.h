#pragma once
// What the laser file loaders share: a file's bytes and the vertical extent of what they made.
#include "kernel/elements/file_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::laser {

// The whole file; FileError naming it when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The extent the plot origin is taken from: max_y from 0 and min_y from 99999, widened by
// every element's box; nothing when no element has one.
std::optional<elements::YExtent> y_extent(const std::vector<elements::ElementPtr>& found);

} // namespace vantrel::laser
