#pragma once
// Picture edits the image command offers beyond the image layer's own: mirror and flip, the
// named filters, colour and sharpness enhancement, quantising, solarising, equalising,
// colour removal and filling, the grey band of the threshold copy and the flat-rotary stretch.
// Each returns a new picture; the source is never written.
#include "platform/geom/color.h"
#include "platform/image/image.h"

#include <optional>
#include <span>
#include <string_view>

namespace vantrel::console {

// Top and bottom exchanged; left and right exchanged.
image::Image flip_top_bottom(const image::Image& picture);
image::Image mirror_left_right(const image::Image& picture);

// The eight named filters: blur, sharpen, edge_enhance, find_edges, emboss, smooth, contour,
// detail. Nothing for another name. One-bit and palette pictures are filtered as grey and
// RGB; alpha is kept.
std::optional<image::Image> named_filter(const image::Image& picture, std::string_view name);

// Saturation: 0 gives grey, 1 no change. Sharpness: 0 gives the smoothed picture, 1 no change.
image::Image enhance_color(const image::Image& picture, double factor);
image::Image enhance_sharpness(const image::Image& picture, double factor);

// A palette picture of at most `colours` (1 to 256) colours.
image::Image quantize(const image::Image& picture, int colours);
// Every value at or above the threshold inverted (alpha kept).
image::Image solarize(const image::Image& picture, int threshold);
// Each colour band's histogram spread evenly (alpha kept).
image::Image equalize(const image::Image& picture);

// RGBA; every pixel within `distance` (RGB) of the colour becomes transparent white.
image::Image remove_colour(const image::Image& picture, geom::Color colour, double distance);
// RGBA; every fully transparent pixel becomes the colour, with the colour's alpha.
image::Image add_colour(const image::Image& picture, geom::Color colour);

// Grey; g <= low gives 0, g > high 255, else (g - low) * (high - low) / 255 rounded half to
// even. low and high are taken within 0..255.
image::Image threshold_grey(const image::Image& picture, double low, double high);

// The picture cut into fractions.size() - 1 equal vertical strips, strip i taking the source
// columns from fractions[i] to fractions[i + 1] of the width, bilinear. Fractions are taken
// within 0..1; fewer than two give nothing.
std::optional<image::Image> flat_rotary(const image::Image& picture,
                                        std::span<const double> fractions);

} // namespace vantrel::console
