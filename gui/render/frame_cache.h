#pragma once
// The elements' last frame as one picture, drawn again while nothing that shapes it changed:
// the elements and their order, each one's matrix, colours, stroke width and render cache
// (which the store empties when the element's geometry changes), the draw mode, the zoom and
// the canvas's transform and size. A canvas that keeps no layers draws every frame.
#include "gui/render/laser_render.h"

#include <cstdint>
#include <optional>

namespace vantrel::gui {

class FrameCache {
public:
    // Draws the elements as LaserRender::render does, from the kept frame when it still holds.
    void render(const LaserRender& renderer, std::span<const elements::ElementPtr> elements,
                Canvas& canvas, std::int64_t flags = 0, double zoomscale = 1.0);
    // Forgets the kept frame, so that the next one is drawn anew.
    void clear();
    // Whether the last render drew the kept frame rather than the elements.
    bool reused() const { return reused_; }

private:
    std::optional<std::uint64_t> fingerprint_;
    CacheSlot layer_;
    bool reused_ = false;
};

// What the kept frame depends on, folded into one number.
std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags,
                                double zoomscale);

} // namespace vantrel::gui
