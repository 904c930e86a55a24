#pragma once
// How a picture preview is moved about with the mouse: a left or middle drag pans it with the
// pointer, the wheel zooms about the pointer, and a fit puts a box of the picture in the middle
// of the window. The view maps picture pixels to window pixels (y down, as the window's).
// The rules are the toolkit's without the toolkit, so the raster wizard's preview and the
// camera's picture share them and they are tested without a display.
#include "gui/scene/view_matrix.h"
#include "platform/geom/bbox.h"
#include "platform/geom/point.h"

#include <optional>

namespace vantrel::gui {

class ZoomPanNavigation {
public:
    // One notch of the toolkit's wheel is 120; anything past 1 either way is a zoom step.
    static constexpr double ZOOM_IN = 1.1;
    static constexpr double ZOOM_OUT = 0.9;

    const ViewMatrix& view() const { return view_; }
    void set_view(const ViewMatrix& view) { view_ = view; }
    void reset() { view_.Reset(); }

    // A left or middle button went down at that window point: the drag starts there.
    void press(geom::Point window);
    // The button went up (or the mouse capture was lost): the drag ends.
    void release();
    bool dragging() const { return anchor_window_.has_value(); }
    // Where the drag started, in window pixels and in picture pixels (under the view at the
    // press); nothing when no button is held.
    std::optional<geom::Point> anchor_window() const { return anchor_window_; }
    std::optional<geom::Point> anchor_picture() const { return anchor_picture_; }

    // The pointer moved to that window point. While dragging the view follows it by the
    // window delta since the last point; true when the view changed.
    bool move(geom::Point window);

    // A wheel turn of rotation (120 a notch, up positive) at that window point: above 1 zooms
    // in by 1.1, below -1 out by 0.9, both about the pointer; invert swaps the two. True when
    // the view changed.
    bool wheel(int rotation, geom::Point window, bool invert);

    // The view becomes the fit of box (picture pixels) into a window of that size.
    void fit(const geom::BBox& box, geom::Point window_size, double buffer = 0.0, bool lock = true);

    // The picture point under a window point, through the present view.
    geom::Point picture_point(geom::Point window) const {
        return view_.InverseTransformPoint(window);
    }

private:
    ViewMatrix view_;
    std::optional<geom::Point> anchor_window_;
    std::optional<geom::Point> anchor_picture_;
};

} // namespace vantrel::gui
