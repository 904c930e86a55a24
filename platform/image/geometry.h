#pragma once
// Resampling, affine transforms, rotation and cropping. Each returns a new image in the same
// mode with the same resolution. Coordinates are on the pixel grid: pixel (i, j) covers
// [i, i + 1) x [j, j + 1), so its centre is (i + 0.5, j + 0.5).
//
// One-bit and palette images are always resampled by nearest neighbour (a blend of indices or
// of black and white would make values the mode cannot hold); areas from outside the source
// are 0 (black, transparent, or palette index 0).
#include "platform/image/image.h"

#include <optional>

namespace vantrel::image {

enum class Resampling { nearest, box, bilinear, bicubic, lanczos };

// Throws std::invalid_argument for a negative size; a zero size gives an empty image.
Image resample(const Image& image, int width, int height, Resampling filter);

// Maps a target position to the source position it reads, in the SVG matrix layout:
// (u, v) reads (a u + c v + e, b u + d v + f).
struct AffineMap {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
};

// A target of the given size; each target pixel reads the source through `map`. The box
// filter is not offered here and reads as bilinear, the lanczos filter as bicubic.
Image transform(const Image& image, int width, int height, const AffineMap& map, Resampling filter);

// Counter-clockwise by `degrees` about the centre. With `expand` the canvas grows to hold
// the whole turned picture; without it keeps its size. Quarter turns are exact.
Image rotate(const Image& image, double degrees, Resampling filter, bool expand);

// The box [left, right) x [upper, lower); parts outside the image are 0. Throws
// std::invalid_argument when right < left or lower < upper.
Image crop(const Image& image, int left, int upper, int right, int lower);

// The pixel box [left, right) x [upper, lower).
struct PixelBox {
    int left = 0, upper = 0, right = 0, lower = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The smallest box holding every pixel that has a band other than 0 (a palette image: an index
// other than 0); nothing for an empty image or one whose pixels are all 0.
std::optional<PixelBox> content_box(const Image& image);

} // namespace vantrel::image
