/*
 * Indexes where each line of the original text starts, then maps a parsed offset to a line and
 * column by binary search, going back through the entity expansion first when one is set.
 */
#include "platform/svg/source_positions.h"

#include <algorithm>
#include <cstring>

namespace vantrel::svg {

SourcePositions::SourcePositions(std::string_view original) {
    line_starts_.push_back(0);
    const char* begin = original.data();
    const char* end = begin + original.size();
    for (const char* p = begin; p < end;) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!nl)
            break;
        p = static_cast<const char*>(nl) + 1;
        line_starts_.push_back(static_cast<std::size_t>(p - begin));
    }
}

std::pair<std::size_t, std::size_t>
SourcePositions::line_column(std::ptrdiff_t parsed_offset) const {
    if (parsed_offset < 0)
        return {0, 0};
    std::size_t offset = static_cast<std::size_t>(parsed_offset);
    if (expansion_)
        offset = expansion_->original_offset(offset);
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const auto line = static_cast<std::size_t>(after - line_starts_.begin());
    return {line, offset - *std::prev(after) + 1};
}

} // namespace vantrel::svg
