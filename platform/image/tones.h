#pragma once
// Value mappings over the colour bands (alpha is kept; a palette image maps its palette).
#include "platform/image/image.h"

#include <array>
#include <cstdint>

namespace vantrel::image {

using LookupTable = std::array<std::uint8_t, 256>;

// Each band value v becomes table[v]. A one-bit image comes back grey, since the table may
// give values between black and white.
Image apply_lookup(const Image& image, const LookupTable& table);

// v becomes 255 - v; a one-bit image stays one-bit.
Image invert(const Image& image);

} // namespace vantrel::image
