#pragma once
// The design while a selection is dragged: the elements left in place as one kept picture
// and the moving ones as another, drawn at the offset they travelled since it was taken, so
// that a drag step costs two picture copies instead of drawing every path. The moving picture
// holds only while the moving elements were translated alike (and nothing else about them
// changed shape or order); the other is kept as FrameCache keeps a frame. Moving elements are
// drawn over the rest during the drag, whatever their order in the design.
#include "gui/render/frame_cache.h"

#include <utility>
#include <vector>

namespace vantrel::gui {

class DragLayers {
public:
    void render(const LaserRender& renderer, std::span<const elements::ElementPtr> resting,
                std::span<const elements::ElementPtr> moving, Canvas& canvas,
                std::int64_t flags = 0, double zoomscale = 1.0);
    // Forgets both pictures (the drag ended).
    void clear();
    // Whether the last render drew both kept pictures and no element.
    bool reused() const { return reused_; }

private:
    // The translation, in the moving elements' coordinates, every one of them went through
    // since the picture was taken; none when they changed in any other way.
    std::optional<geom::Point> common_offset(std::span<const elements::ElementPtr> moving) const;

    FrameCache resting_;
    CacheSlot moving_layer_;
    std::vector<std::pair<const elements::Element*, geom::Matrix>> moving_at_capture_;
    geom::Matrix transform_;
    std::int64_t flags_ = 0;
    double zoomscale_ = 1.0;
    bool reused_ = false;
};

} // namespace vantrel::gui
