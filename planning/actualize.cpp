#include "planning/actualize.h"

#include "kernel/base/errors.h"
#include "platform/geom/bbox.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"

#include <cmath>
#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

namespace vantrel::planning {

std::optional<cv::Rect> visible_box(const image::Image& picture) {
    if (picture.empty())
        return std::nullopt;
    const std::optional<image::Image> alpha = image::alpha_channel(picture);
    if (!alpha)
        return cv::Rect(0, 0, picture.width(), picture.height());
    const cv::Rect box = cv::boundingRect(alpha->pixels());
    if (box.empty())
        return std::nullopt;
    return box;
}

namespace {

Actualized resample_to_grid(const image::Image& picture, const geom::Matrix& matrix, double step,
                            const cv::Rect* content) {
    const geom::BBox placed = geom::BBox(content->x, content->y, content->x + content->width,
                                         content->y + content->height)
                                  .corners_transformed(matrix);
    const double tx = placed.min_x, ty = placed.min_y;
    const double target_w = std::ceil(std::ceil(placed.width()) / step),
                 target_h = std::ceil(std::ceil(placed.height()) / step);
    if (!std::isfinite(target_w) || !std::isfinite(target_h) ||
        target_w * target_h > max_raster_pixels)
        throw ValueError(fmt::format("the picture would be {:.0f} x {:.0f} pixels at raster step "
                                     "{}, more than the {:.0f} million allowed",
                                     target_w, target_h, step, max_raster_pixels / 1e6));

    geom::Matrix to_grid = matrix;
    to_grid.post_translate(-tx, -ty);
    to_grid.post_scale(1.0 / step, 1.0 / step);
    const std::optional<geom::Matrix> inverse = to_grid.inverse();
    if (!inverse)
        throw ValueError("the picture's placement is flat: it covers no area");
    const image::Image source =
        (inverse->b != 0 || inverse->c != 0) && picture.mode() != image::Mode::rgba
            ? image::to_rgba(picture)
            : picture;
    const image::AffineMap map{inverse->a, inverse->b, inverse->c,
                               inverse->d, inverse->e, inverse->f};
    image::Image out =
        image::transform(source, static_cast<int>(target_w), static_cast<int>(target_h), map,
                         image::Resampling::bicubic);

    geom::Matrix placement;
    const std::optional<cv::Rect> visible = visible_box(out);
    if (!visible)
        return {out, geom::Matrix()};
    if (visible->width != out.width() && visible->height != out.height()) {
        out = image::crop(out, visible->x, visible->y, visible->x + visible->width,
                          visible->y + visible->height);
        placement.post_translate(visible->x, visible->y);
    }
    placement.post_scale(step, step);
    placement.post_translate(tx, ty);
    return {out, placement};
}

} // namespace

Actualized actualize(const image::Image& picture, const geom::Matrix& matrix, int step_level) {
    if (step_level < 1)
        throw ValueError(fmt::format("raster step must be at least 1, not {}", step_level));
    const std::optional<cv::Rect> content = visible_box(picture);
    if (!content)
        throw ValueError("the picture has no visible pixels to resample");
    return resample_to_grid(picture, matrix, step_level, &*content);
}

Actualized actualize_whole(const image::Image& picture, const geom::Matrix& matrix,
                           double step_level) {
    if (!std::isfinite(step_level) || step_level < 1)
        throw ValueError(fmt::format("raster step must be at least 1, not {}", step_level));
    if (picture.empty())
        throw ValueError("the picture has no pixels to resample");
    const cv::Rect whole(0, 0, picture.width(), picture.height());
    return resample_to_grid(picture, matrix, step_level, &whole);
}

} // namespace vantrel::planning
