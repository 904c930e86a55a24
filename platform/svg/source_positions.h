#pragma once
// Turns a byte offset in the buffer the XML parser saw into a line and column of the original
// document, through any entity expansion.
#include "platform/svg/entities.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::svg {

class SourcePositions {
public:
    // Indexes the line starts of the original text (before expansion).
    explicit SourcePositions(std::string_view original);
    void set_expansion(const EntityExpansion* expansion) { expansion_ = expansion; }

    // Line and column from 1; the column counts bytes. A negative offset gives (0, 0).
    std::pair<std::size_t, std::size_t> line_column(std::ptrdiff_t parsed_offset) const;

private:
    std::vector<std::size_t> line_starts_;
    const EntityExpansion* expansion_ = nullptr;
};

} // namespace vantrel::svg
