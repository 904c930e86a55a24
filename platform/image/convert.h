#pragma once
// Mode conversions. Each returns a new image and keeps the resolution.
#include "platform/image/image.h"

namespace vantrel::image {

// Grey by luma, L = 0.299 R + 0.587 G + 0.114 B (rounded); alpha is dropped, palette pixels
// take their entry's colour, one-bit pixels keep 0 and 255.
Image to_grey(const Image& image);
Image to_rgb(const Image& image);
// Alpha 255 unless the image (or its palette) has its own.
Image to_rgba(const Image& image);

// One bit by a fixed threshold on the grey value: v >= threshold is white.
Image to_one_bit_threshold(const Image& image, int threshold = 128);
// One bit by Floyd-Steinberg error diffusion on the grey value, rows left to right.
Image to_one_bit_dithered(const Image& image);

} // namespace vantrel::image
