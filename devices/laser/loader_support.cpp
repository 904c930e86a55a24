/*
 * Helpers shared by the laser file loaders: read_file returns a file's whole contents as raw
 * bytes, and y_extent folds element bounding boxes into one vertical range.
 */
#include "devices/laser/loader_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vantrel::laser {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Failing to open and failing while reading both throw FileError, each with its own message.
    if (!in)
        throw elements::FileError(path.string(), "cannot be opened");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw elements::FileError(path.string(), "cannot be read");
    return data;
}

std::optional<elements::YExtent> y_extent(const std::vector<elements::ElementPtr>& found) {
    elements::YExtent extent{99999.0, 0.0};
    bool any = false;
    for (const auto& e : found)
        if (auto box = e->corners_bbox()) {
            extent.min_y = std::min(extent.min_y, box->min_y);
            extent.max_y = std::max(extent.max_y, box->max_y);
            any = true;
        }
    return any ? std::optional(extent) : std::nullopt;
}

} // namespace vantrel::laser
