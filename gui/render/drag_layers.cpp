/*
 * Draws a drag frame as two kept pictures: the resting elements through a FrameCache, and the
 * moving elements as one layer that is drawn again at a whole-pixel shift while every moving
 * element went through the same translation since it was taken. When that layer cannot be reused,
 * the moving elements are drawn into a new layer. Their pointers and matrices, the canvas
 * transform, the flags and the zoom are then recorded for the next call's check.
 */
#include "gui/render/drag_layers.h"

#include <cmath>

namespace vantrel::gui {

namespace {

// Only the linear part must be exactly equal; the translation is checked apart, within a
// tolerance.
bool same_linear_part(const geom::Matrix& m, const geom::Matrix& n) {
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d;
}

} // namespace

std::optional<geom::Point>
DragLayers::common_offset(std::span<const elements::ElementPtr> moving) const {
    // A different count, or no moving elements at all, means the layer cannot stand.
    if (moving.size() != moving_at_capture_.size() || moving.empty())
        return std::nullopt;
    // The first element's travel sets the offset that every other one must match.
    const geom::Point offset{moving[0]->matrix.e - moving_at_capture_[0].second.e,
                             moving[0]->matrix.f - moving_at_capture_[0].second.f};
    // Each element's translation is summed step by step, so the same drag leaves them
    // differing in the last bits.
    const double tolerance = 1e-9 * (1.0 + std::abs(offset.x) + std::abs(offset.y));
    for (std::size_t i = 0; i < moving.size(); ++i) {
        const auto& [element, then] = moving_at_capture_[i];
        const geom::Matrix& now = moving[i]->matrix;
        // The elements must also be the same ones, in the same order as at capture.
        if (moving[i].get() != element || !same_linear_part(now, then) ||
            std::abs(now.e - then.e - offset.x) > tolerance ||
            std::abs(now.f - then.f - offset.y) > tolerance)
            return std::nullopt;
    }
    return offset;
}

void DragLayers::render(const LaserRender& renderer, std::span<const elements::ElementPtr> resting,
                        std::span<const elements::ElementPtr> moving, Canvas& canvas,
                        std::int64_t flags, double zoomscale) {
    reused_ = false;
    resting_.render(renderer, resting, canvas, flags, zoomscale);
    const geom::Matrix transform = canvas.transform();
    // The layer is only reused under exactly the flags, zoom and canvas transform it was taken
    // under.
    if (moving_layer_ && flags == flags_ && zoomscale == zoomscale_ && transform == transform_) {
        if (const std::optional<geom::Point> offset = common_offset(moving)) {
            // The offset in pixels, whole ones so that the picture stays sharp.
            const double px = std::round(transform.a * offset->x + transform.c * offset->y);
            // With a canvas scale of 2 and no shear, an offset of (1.3, 0) gives px = round(2.6) =
            // 3 and py = 0.
            const double py = std::round(transform.b * offset->x + transform.d * offset->y);
            if (canvas.draw_layer(moving_layer_, geom::Matrix::translation(px, py))) {
                // The whole frame counts as reused only when the resting picture was reused too.
                reused_ = resting_.reused();
                return;
            }
        }
    }
    // Dropped first, so that a canvas without layers leaves nothing behind to reuse.
    moving_layer_.reset();
    moving_at_capture_.clear();
    if (!canvas.begin_layer()) {
        renderer.render(moving, canvas, flags, zoomscale);
        return;
    }
    renderer.render(moving, canvas, flags, zoomscale);
    canvas.end_layer(moving_layer_);
    // end_layer keeps the picture without drawing it, so it is drawn here.
    canvas.draw_layer(moving_layer_);
    for (const elements::ElementPtr& e : moving)
        moving_at_capture_.emplace_back(e.get(), e->matrix);
    transform_ = transform;
    flags_ = flags;
    zoomscale_ = zoomscale;
}

void DragLayers::clear() {
    resting_.clear();
    moving_layer_.reset();
    moving_at_capture_.clear();
    reused_ = false;
}

} // namespace vantrel::gui
