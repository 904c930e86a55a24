#pragma once
// Draws elements on a canvas under the device's draw mode, and renders a set of elements into
// one picture (the raster operations' picture, the tree's icons). Callers hand it elements they
// hold under the model lock or copies taken under it: drawing writes a text's measured extent
// back to it and keeps what the canvas made for an element in its cache slot, nothing else;
// under DRAW_MODE_CACHE, which make_raster uses so that it may run on any thread, it writes
// nothing at all.
#include "gui/render/canvas.h"
#include "kernel/elements/element.h"
#include "kernel/elements/laser_operation.h"
#include "platform/geom/bbox.h"
#include "platform/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vantrel::gui {

// ARGB to 0xBBGGRR (the toolkit's colour order) and back; alpha is dropped, so applied twice
// an opaque colour returns with alpha 0. Nothing stays nothing.
std::optional<std::uint32_t> swizzlecolor(std::optional<std::uint32_t> colour);
std::optional<std::uint32_t> swizzlecolor(const std::optional<geom::Color>& colour);

// Most pixels one picture may have: the same cap the job's pictures have.
inline constexpr double max_render_pixels = 100e6;

class LaserRender {
public:
    // Told of a text whose measured width and height both changed (the store's modified).
    using ModifiedHook = std::function<void(const elements::ElementPtr&)>;

    LaserRender() = default;
    explicit LaserRender(ModifiedHook modified)
        : modified_(std::move(modified)) {}

    // Draws each element by its kind; flags are DRAW_MODE_ bits, zoomscale the view's scale.
    void render(std::span<const elements::ElementPtr> elements, Canvas& canvas,
                std::int64_t flags = 0, double zoomscale = 1.0) const;

    void draw_path(elements::Element& element, Canvas& canvas, std::int64_t flags,
                   double zoomscale) const;
    // Returns whether the text's measured width and height both changed.
    bool draw_text(elements::Element& element, Canvas& canvas, std::int64_t flags,
                   double zoomscale) const;
    void draw_image(elements::Element& element, Canvas& canvas, std::int64_t flags,
                    double zoomscale) const;

    // The elements inside bounds (scene units, widened to whole units) on white, fitted into
    // (width / step) x (height / step) pixels, mode rgb. Nothing without bounds. Throws
    // ValueError when the step is not positive or the picture would pass max_render_pixels.
    static std::shared_ptr<const image::Image>
    make_raster(std::span<const elements::ElementPtr> elements,
                const std::optional<geom::BBox>& bounds, double step = 1.0);

private:
    ModifiedHook modified_;
};

// A pen's width: the stroke's own width, but never thinner than one unit nor than
// sqrt(zoomscale).
double pen_width(std::optional<double> stroke_width, double zoomscale);

} // namespace vantrel::gui

namespace vantrel::gui {

// The picture as RGBA, shrunk so that neither side passes maximum (the aspect kept, sides
// rounded to the nearest, at least 1); a picture already small enough keeps its size.
image::Image make_thumbnail(const image::Image& picture, int maximum = 2048);

// The job preparation's rasteriser: the operation's elements inside bounds at its raster step.
std::shared_ptr<const image::Image> rasterize_operation(const elements::LaserOperation& operation,
                                                        const geom::BBox& bounds,
                                                        std::int64_t step);

} // namespace vantrel::gui
