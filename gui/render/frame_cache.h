#pragma once
// The elements' last frame as one picture, drawn again while nothing that shapes it changed:
// the elements and their order, each one's matrix, colours, stroke width and render cache
// (which the store empties when the element's geometry changes), the draw mode, the zoom and
// the canvas's transform and size. A canvas that keeps no layers draws every frame.
#include "gui/render/laser_render.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace vantrel::gui {

class FrameCache {
public:
    // Draws the elements as LaserRender::render does, from the kept frame when it still holds.
    void render(const LaserRender& renderer, std::span<const elements::ElementPtr> elements,
                Canvas& canvas, std::int64_t flags = 0, double zoomscale = 1.0);
    // The same, a frame that is not kept drawn a slice at a time: the slices drawn so far (kept
    // as pictures while nothing that shapes them changed), then further ones while the time
    // spent stays within about `budget`. True when the frame is whole; false when more is left
    // for the next call, so a large design never holds the caller for long at a time. A canvas
    // without layers draws the whole frame at once.
    bool render_in_slices(const LaserRender& renderer,
                          std::span<const elements::ElementPtr> elements, Canvas& canvas,
                          std::int64_t flags, double zoomscale, std::chrono::milliseconds budget);
    // Forgets the kept frame, so that the next one is drawn anew.
    void clear();
    // Whether the last render drew the kept frame rather than the elements.
    bool reused() const { return reused_; }

private:
    // Draws the slices kept so far (as one picture once the frame is whole), false when the
    // canvas cannot show them any more.
    bool draw_slices(Canvas& canvas, bool whole);

    std::optional<std::uint64_t> fingerprint_;
    CacheSlot layer_;
    bool reused_ = false;
    // A frame being drawn in slices: the pictures of its first `drawn_` elements, what they
    // were drawn from, and how many elements the next slice takes.
    std::vector<CacheSlot> slices_;
    std::size_t drawn_ = 0;
    std::uint64_t slices_fingerprint_ = 0;
    std::size_t slice_size_ = 10'000;
};

// What the kept frame depends on, folded into one number; the render caches are taken of the
// first `with_caches` elements only (a frame drawn in part has made no caches past them).
std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                                std::size_t with_caches = std::numeric_limits<std::size_t>::max());

} // namespace vantrel::gui
