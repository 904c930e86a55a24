#pragma once
// A newspaper-style halftone: the picture is turned, cut into square cells, and each cell is
// drawn as a round dot whose size follows the cell's mean grey, then turned back.
#include "platform/image/image.h"

namespace vantrel::planning {

struct HalftoneParams {
    int sample = 10;     // cell size in pixels, at least 1
    double scale = 2.0;  // drawing scale of the dot canvas, above 0
    double angle = 22.0; // screen angle, degrees counter-clockwise
    int oversample = 0;  // pixels each cell reads beyond its edges
    bool black = false;  // black dots on white (else white dots on black)
};

// Pictures above this many pixels on the dot canvas are refused rather than allocated.
inline constexpr double max_halftone_canvas_pixels = 400e6;

// A grey picture of the same size. Throws ValueError naming the parameter for a sample below
// 1, a scale not above 0, a non-finite angle or scale, a cell that reads nothing, or a canvas
// past max_halftone_canvas_pixels.
image::Image halftone(const image::Image& picture, const HalftoneParams& params);

} // namespace vantrel::planning
