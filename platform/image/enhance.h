#pragma once
// Tone and sharpness operations for preparing a picture for engraving. Each returns a new
// image and keeps the resolution. Modes: "grey and colour" means grey, rgb and rgba (alpha is
// carried through untouched); one-bit and palette pictures are refused with ImageError where
// an operation cannot work on them.
#include "platform/image/image.h"

#include <optional>
#include <stdexcept>

namespace vantrel::image {

// An operation that does not apply to a picture's mode or size.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Grey by the given weights plus an offset: v = r R + g G + b B + offset, rounded to the nearest
// and limited to 0..255. Palette and one-bit pictures go through their RGB colours; alpha is
// dropped.
Image to_grey_weighted(const Image& image, double r, double g, double b, double offset);

// The 3 x 3 edge-enhancing kernel (10 at the centre, -1 around, divided by 2); edges repeat
// the outermost pixels. Grey and colour.
Image edge_enhance(const Image& image);

// Per band: cutoff_percent of the darkest and of the lightest pixels are ignored and the
// remaining range is stretched over 0..255. A band of one value is left as it is. Grey and
// colour.
Image auto_contrast(const Image& image, double cutoff_percent);

// Each value moves away from the picture's mean grey (rounded) by factor: 0 gives flat grey,
// 1 no change. Limited to 0..255. Grey and colour.
Image enhance_contrast(const Image& image, double factor);
// Each value multiplied by factor, limited to 0..255. Grey and colour.
Image enhance_brightness(const Image& image, double factor);

// Gaussian blur of radius (its standard deviation, in pixels); where a value differs from its
// blurred value by at least threshold, percent / 100 of the difference is added. Grey and
// colour; one-bit and palette pictures throw ImageError.
Image unsharp_mask(const Image& image, double radius, double percent, int threshold);

// The picture over an all-white picture of its mode and size, through mask (grey, same size):
// 255 keeps the picture, 0 gives white, values between blend. A one-bit result is thresholded
// back to black and white. Throws ImageError when the sizes differ.
Image paste_onto_white(const Image& image, const Image& mask);

// The alpha band of an rgba picture (palette: its entries' alpha) as a grey picture; nothing
// for modes without alpha.
std::optional<Image> alpha_channel(const Image& image);

// An rgba picture whose fully transparent pixels are made opaque white; others as they are.
Image transparent_to_white(const Image& image);

// Mean values of cells of a grey picture, summed directly (no extra copy of the picture, so
// a cover of cells costs one pass).
class RegionMeans {
public:
    explicit RegionMeans(const Image& grey);
    // Mean over the box [x0, x1) x [y0, y1); parts outside the picture count as 0. An empty
    // box gives 0.
    double mean(int x0, int y0, int x1, int y1) const;

private:
    Image grey_; // shares the pixels
};

} // namespace vantrel::image
