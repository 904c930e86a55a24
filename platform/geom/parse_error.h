#pragma once
// The error of the library's text parsers (path data, transform lists): what was wrong and the
// offset in bytes from the start of the text where it was found.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vantrel::geom {

class ParseError : public std::runtime_error {
public:
    ParseError(const std::string& what, std::size_t offset)
        : std::runtime_error(what + " at offset " + std::to_string(offset))
        , offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

} // namespace vantrel::geom
