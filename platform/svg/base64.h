#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding), for pictures embedded in SVG data URIs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::svg {

// Padded base64 on one line, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Reads base64, ignoring whitespace anywhere (data URIs are often wrapped over lines).
// Padding is optional at the end; a character outside the alphabet, padding followed by more
// data, or a dangling single character gives nothing.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace vantrel::svg
