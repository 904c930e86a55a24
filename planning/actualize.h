#pragma once
// Resampling a placed picture onto the raster grid: afterwards its placement is a pure scale
// by the raster step plus a translation, so the raster plotter can walk its pixels directly.
#include "platform/geom/matrix.h"
#include "platform/image/image.h"

#include <opencv2/core.hpp>
#include <optional>

namespace vantrel::planning {

// Rasters larger than this many pixels are refused with a message rather than allocated.
inline constexpr double max_raster_pixels = 100e6;

struct Actualized {
    image::Image picture;
    geom::Matrix matrix;
};

// The box of the picture's visible pixels. Only fully transparent pixels count as empty:
// black is engraved, so a black margin is content. Pictures without alpha are all content;
// nothing when no pixel is visible.
std::optional<cv::Rect> visible_box(const image::Image& picture);

// The picture resampled (bicubic) through its placement so that one pixel is step_level scene
// units, covering the mapped box of its visible pixels, ceil(box / step_level) pixels in size.
// A rotated or skewed placement gives an rgba picture with transparent corners. Throws
// ValueError for a step below 1, a flat placement, a picture with no visible pixel, or a result
// past max_raster_pixels.
Actualized actualize(const image::Image& picture, const geom::Matrix& matrix, int step_level = 1);

// The same resampling over the whole picture rather than its visible box; a result with no
// visible pixel is returned uncropped.
Actualized actualize_whole(const image::Image& picture, const geom::Matrix& matrix,
                           double step_level);

} // namespace vantrel::planning
