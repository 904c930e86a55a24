/*
 * Applies the preview's mouse rules to view_. press stores the drag anchors, move post-translates
 * the view by each window delta, wheel post-scales it about the pointer, and fit replaces the view
 * outright.
 */
#include "gui/raster/zoom_pan_navigation.h"

namespace vantrel::gui {

void ZoomPanNavigation::press(geom::Point window) {
    anchor_window_ = window;
    // The picture anchor is taken through the view as it is at the press.
    anchor_picture_ = picture_point(window);
}

void ZoomPanNavigation::release() {
    anchor_window_.reset();
    anchor_picture_.reset();
}

bool ZoomPanNavigation::move(geom::Point window) {
    if (!anchor_window_)
        return false;
    const geom::Point delta = window - *anchor_window_;
    // The anchor moves to each new point, so each move pans by the step since the last one; moves
    // to (130,90) then (160,80) after a press at (100,100) pan (30,-10) twice.
    anchor_window_ = window;
    if (delta.x == 0 && delta.y == 0)
        return false;
    view_.PostTranslate(delta.x, delta.y);
    return true;
}

bool ZoomPanNavigation::wheel(int rotation, geom::Point window, bool invert) {
    double factor;
    // Only a magnitude of 2 or more zooms, so turns of 1, 0 and -1 change nothing.
    if (rotation > 1)
        factor = invert ? ZOOM_OUT : ZOOM_IN;
    else if (rotation < -1)
        factor = invert ? ZOOM_IN : ZOOM_OUT;
    else
        return false;
    view_.PostScale(factor, factor, window.x, window.y);
    return true;
}

void ZoomPanNavigation::fit(const geom::BBox& box, geom::Point window_size, double buffer,
                            bool lock) {
    view_ = fitted_view(box, window_size, buffer, lock);
}

} // namespace vantrel::gui
