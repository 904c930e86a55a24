/*
 * Draws elements through a Canvas by kind and renders sets of elements into one picture. render
 * hands each non-null element to draw_path, draw_text or draw_image, skipping a kind when its
 * DRAW_MODE_ bit is set. Every draw pushes the canvas state, concatenates the element's matrix,
 * draws and pops. Without DRAW_MODE_CACHE the draws pass the element's deco.cache to the canvas,
 * draw_text writes its measured extent back, and draw_image stores a ThumbnailCache on the
 * element. make_raster sets that flag on a fresh RasterCanvas so none of this happens.
 */
#include "gui/render/laser_render.h"

#include "gui/render/draw_mode.h"
#include "gui/render/raster_canvas.h"
#include "kernel/base/errors.h"
#include "kernel/base/rounding.h"
#include "platform/image/convert.h"
#include "platform/image/geometry.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::gui {

std::optional<std::uint32_t> swizzlecolor(std::optional<std::uint32_t> colour) {
    if (!colour)
        return std::nullopt;
    const std::uint32_t c = *colour;
    // Swaps the low and high colour bytes, keeps the middle one and drops the top: 0xFF112233
    // gives 0x332211.
    return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}

std::optional<std::uint32_t> swizzlecolor(const std::optional<geom::Color>& colour) {
    // A Color that holds no value counts as no colour, the same as an absent one.
    if (!colour || !colour->has_value())
        return std::nullopt;
    return swizzlecolor(std::optional<std::uint32_t>(colour->argb()));
}

double pen_width(std::optional<double> stroke_width, double zoomscale) {
    // pen_width(0.2, 9) gives max(0.2, 3, 1) = 3; a zoomscale that is not positive or not finite
    // counts as 1.
    const double own = stroke_width && std::isfinite(*stroke_width) ? *stroke_width : 0.0;
    const double zoom = zoomscale > 0 && std::isfinite(zoomscale) ? std::sqrt(zoomscale) : 1.0;
    return std::max({own, zoom, 1.0});
}

void LaserRender::render(std::span<const elements::ElementPtr> elements, Canvas& canvas,
                         std::int64_t flags, double zoomscale) const {
    for (const elements::ElementPtr& element : elements) {
        if (!element)
            continue;
        if (element->is_path()) {
            // DRAW_MODE_ bits hide their kind; a clear bit means draw it.
            if (!(flags & DRAW_MODE_PATH))
                draw_path(*element, canvas, flags, zoomscale);
        } else if (element->is_text()) {
            // draw_text runs whether or not a hook was given; the hook is called only when it
            // reports a change.
            if (!(flags & DRAW_MODE_TEXT) && draw_text(*element, canvas, flags, zoomscale) &&
                modified_)
                modified_(element);
        } else if (element->is_image()) {
            if (!(flags & DRAW_MODE_IMAGE))
                draw_image(*element, canvas, flags, zoomscale);
        }
    }
}

void LaserRender::draw_path(elements::Element& element, Canvas& canvas, std::int64_t flags,
                            double zoomscale) const {
    const geom::Path* path = element.path();
    if (!path)
        return;
    // The push and pop keep this element's matrix from carrying over to the next element.
    canvas.push();
    canvas.concat(element.matrix);
    // Pictures made for one thread's preparation keep nothing on the shared elements.
    const bool cached = !(flags & DRAW_MODE_CACHE);
    // The fill is drawn before the stroke, so the stroke lies on top.
    if (!(flags & DRAW_MODE_FILLS) && element.fill && element.fill->has_value()) {
        canvas.set_brush(element.fill);
        if (cached)
            canvas.fill_path(*path, element.deco.cache);
        else
            canvas.fill_path(*path);
    }
    if (!(flags & DRAW_MODE_STROKES) && element.has_stroke_value()) {
        canvas.set_pen(element.stroke, pen_width(element.stroke_width, zoomscale));
        if (cached)
            canvas.stroke_path(*path, element.deco.cache);
        else
            canvas.stroke_path(*path);
    }
    canvas.pop();
}

bool LaserRender::draw_text(elements::Element& element, Canvas& canvas, std::int64_t flags,
                            double) const {
    elements::TextPayload* text = element.text();
    if (!text)
        return false;
    canvas.push();
    canvas.concat(element.matrix);
    Font font{text->font_family, text->font_weight, text->font_size};
    font.style = text->font_style;
    if (element.fill && element.fill->has_value())
        font.colour = *element.fill;
    // A font under one point is drawn at one point and scaled down about the anchor, since
    // the toolkit's fonts have no smaller size; a size that is no size is one point unscaled.
    if (!(font.size > 0) || !std::isfinite(font.size)) {
        font.size = 1.0;
    } else if (font.size < 1.0) {
        // Scaling about the text's anchor keeps that point fixed: size 0.5 draws at size 1, shrunk
        // by half around (x, y).
        canvas.concat(geom::Matrix::scaling(font.size, font.size, text->x, text->y));
        font.size = 1.0;
    }
    const bool cached = !(flags & DRAW_MODE_CACHE);
    const TextExtent extent = cached ? canvas.measure_text(text->text, font, element.deco.cache)
                                     : canvas.measure_text(text->text, font);
    // A picture made on another thread (make_raster) measures without writing: the element is
    // shared with the window, and that canvas may measure with no font engine at all.
    const bool changed = cached && extent.width != text->width && extent.height != text->height;
    if (cached) {
        text->width = extent.width;
        text->height = extent.height;
    }
    // The anchor point is the baseline side: the text stands above it, shifted left by its
    // whole or half width for the end and middle anchors.
    double x = text->x, y = text->y;
    // An anchor other than empty, "start", "middle" or "end" leaves x and y unshifted.
    if (text->anchor.empty() || text->anchor == "start") {
        y -= extent.height;
    } else if (text->anchor == "middle") {
        x -= extent.width / 2;
        y -= extent.height;
    } else if (text->anchor == "end") {
        x -= extent.width;
        y -= extent.height;
    }
    if (cached)
        canvas.draw_text(text->text, x, y, font, element.deco.cache);
    else
        canvas.draw_text(text->text, x, y, font);
    canvas.pop();
    return changed;
}

namespace {

// An image's thumbnail and its pixel size when it was made, with the slot the canvas keeps
// its own bitmap of the thumbnail in.
struct ThumbnailCache final : elements::RenderCache {
    // thumbnail is what is drawn; c_width and c_height are the source picture's size, the area the
    // thumbnail is drawn over.
    image::Image thumbnail;
    int c_width = 0, c_height = 0;
    CacheSlot canvas_slot;
    // Only the canvas's bitmap slot is let go; the thumbnail stays.
    void release() override {
        if (canvas_slot)
            canvas_slot->release();
        canvas_slot.reset();
    }
};

} // namespace

void LaserRender::draw_image(elements::Element& element, Canvas& canvas, std::int64_t flags,
                             double) const {
    const elements::ImagePayload* payload = element.image();
    if (!payload || !payload->image)
        return;
    const image::Image& picture = *payload->image;
    canvas.push();
    canvas.concat(element.matrix);
    if (flags & DRAW_MODE_CACHE) {
        // Under DRAW_MODE_CACHE the full picture is drawn every time, and nothing is stored on the
        // element.
        canvas.draw_image(picture, picture.width(), picture.height());
    } else {
        // A cache of another type is not reused: a new ThumbnailCache replaces it.
        auto* cache = dynamic_cast<ThumbnailCache*>(element.deco.cache.get());
        if (!cache) {
            auto made = std::make_shared<ThumbnailCache>();
            made->c_width = picture.width();
            made->c_height = picture.height();
            const auto cap = element.int_value("max_allowed");
            made->thumbnail = make_thumbnail(
                picture,
                cap && *cap > 0 ? static_cast<int>(std::min<std::int64_t>(*cap, 1 << 20)) : 2048);
            cache = made.get();
            element.deco.cache = std::move(made);
        }
        // The thumbnail is drawn over the source's own pixel size, so it covers the same area as
        // the full picture.
        canvas.draw_image(cache->thumbnail, cache->c_width, cache->c_height, cache->canvas_slot);
    }
    canvas.pop();
}

std::shared_ptr<const image::Image>
LaserRender::make_raster(std::span<const elements::ElementPtr> elements,
                         const std::optional<geom::BBox>& bounds, double step) {
    // Empty or missing bounds return nothing before the step is checked, so a bad step with no
    // bounds does not throw.
    if (!bounds || bounds->empty())
        return nullptr;
    // !(step > 0) also catches NaN.
    if (!(step > 0) || !std::isfinite(step))
        throw ValueError(fmt::format("the raster step must be more than 0, not {}", step));
    const double xmin = std::floor(bounds->min_x), ymin = std::floor(bounds->min_y);
    const double xmax = std::ceil(bounds->max_x), ymax = std::ceil(bounds->max_y);
    const double width = std::max(xmax - xmin, 1.0), height = std::max(ymax - ymin, 1.0);
    const double target_w = std::max(std::trunc(width / step), 1.0);
    // Bounds 10.5,20.2 to 30.1,25.0 widen to 10,20 to 31,25, giving width 21 and height 5; at step
    // 2 that is trunc(10.5) = 10 by trunc(2.5) = 2 pixels.
    const double target_h = std::max(std::trunc(height / step), 1.0);
    if (!std::isfinite(target_w) || !std::isfinite(target_h) ||
        target_w * target_h > max_render_pixels)
        throw ValueError(fmt::format("the picture would be {:.0f} x {:.0f} pixels at raster step "
                                     "{}, more than the {:.0f} million allowed",
                                     target_w, target_h, step, max_render_pixels / 1e6));
    RasterCanvas canvas(static_cast<int>(target_w), static_cast<int>(target_h));
    // One scale for both axes: the drawing keeps its shape, the rest stays white.
    const double scale = std::min(target_w / width, target_h / height);
    canvas.concat(geom::Matrix::scaling(scale, scale) * geom::Matrix::translation(-xmin, -ymin));
    // DRAW_MODE_CACHE keeps the render from writing text extents or caches on elements shared with
    // other threads.
    LaserRender().render(elements, canvas, DRAW_MODE_CACHE, 1.0);
    return std::make_shared<const image::Image>(canvas.picture());
}

} // namespace vantrel::gui

namespace vantrel::gui {

image::Image make_thumbnail(const image::Image& picture, int maximum) {
    const image::Image rgba = image::to_rgba(picture);
    const int longest = std::max(picture.width(), picture.height());
    // A maximum of zero or less means no shrinking at all.
    if (maximum <= 0 || longest <= maximum)
        return rgba;
    const double factor = static_cast<double>(maximum) / longest;
    const auto side = [&](int length) {
        // 5000x1000 at maximum 2048 has a factor of 0.4096, giving sides 2048 and round(409.6) =
        // 410; a side that rounds to 0 becomes 1.
        return static_cast<int>(std::max<std::int64_t>(1, round_half_even(length * factor)));
    };
    return image::resample(rgba, side(picture.width()), side(picture.height()),
                           image::Resampling::bicubic);
}

std::shared_ptr<const image::Image> rasterize_operation(const elements::LaserOperation& operation,
                                                        const geom::BBox& bounds,
                                                        std::int64_t step) {
    // The integer step is passed on as a double.
    return LaserRender::make_raster(operation.children, bounds, static_cast<double>(step));
}

} // namespace vantrel::gui
