/*
 * These methods turn events that no other widget took into view changes. Each change
 * post-multiplies the scene widget's matrix, so it acts in window pixels on the current view, and
 * then requests a refresh. event reads the wheel, pan and zoom settings on every call and branches
 * on the event's name. A right press with Alt or Control starts a placement that holds
 * placement_point_ and previous_zoom_ until the right release. gesture-start and gesture-end
 * bracket the pinch steps, which scale by ratios against previous_zoom_.
 */
#include "gui/scene/widgets/view_navigation.h"

#include "gui/scene/scene_settings.h"

#include <algorithm>
#include <cmath>

namespace vantrel::gui {

ViewNavigation::ViewNavigation(Scene& scene, const SceneContext& context)
    : scene_(scene)
    , context_(context) {}

void ViewNavigation::install() {
    scene_.widget_root().on_event = [this](const PositionRecord& window, const PositionRecord&,
                                           std::string_view type) { return event(window, type); };
}

// The test !(factor > 0) also rejects NaN, so zero, negative and non-finite factors change nothing
// and request no refresh.
void ViewNavigation::zoom_about(double factor, const PositionRecord& at) {
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    scene_.scene_widget().matrix.post_scale(factor, factor, at.x, at.y);
    context_.host.request_refresh();
}

void ViewNavigation::translate(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    scene_.scene_widget().matrix.post_translate(dx, dy);
    context_.host.request_refresh();
}

// With no placement, the view follows the event's own dx, dy. In a zoom placement, the total zoom
// is exp(d/250), where d is the pointer's summed offset from the start point. Only the ratio to
// the previous total is applied, so moving to +50 and then +100 gives exp(0.2) and then
// exp(0.4)/exp(0.2), a net exp(0.4). In a pan placement, each step shifts the view by a tenth of
// the offset in the opposite direction. Both placements need placement_point_, which is set with
// them.
void ViewNavigation::placement_step(const PositionRecord& window_pos) {
    switch (placement_) {
    case Placement::none: translate(window_pos.dx, window_pos.dy); return;
    case Placement::zoom: {
        const double d = (window_pos.x - placement_point_->x) + (window_pos.y - placement_point_->y);
        const double zoom = std::exp(d / 250.0);
        const double previous = previous_zoom_.value_or(1.0);
        scene_.scene_widget().matrix.post_scale(zoom / previous, zoom / previous,
                                                placement_point_->x, placement_point_->y);
        previous_zoom_ = zoom;
        context_.host.request_refresh();
        return;
    }
    case Placement::pan:
        translate(-(window_pos.x - placement_point_->x) / 10.0,
                  -(window_pos.y - placement_point_->y) / 10.0);
        return;
    }
}

// Pinch values are totals since gesture-start, which set previous_zoom_ to 1. The steps 1.5 and
// then 3 apply 1.5 and then 2. Steps before the start, after the end, or that do not parse are
// ignored. A previous value of zero is also skipped, so the division is never by zero.
void ViewNavigation::gesture_zoom(const PositionRecord& window_pos, std::string_view event_type) {
    const std::optional<double> zoom = parse_zoom_event(event_type);
    if (!previous_zoom_ || !zoom || *previous_zoom_ == 0.0)
        return;
    zoom_about(*zoom / *previous_zoom_, window_pos);
    translate(window_pos.dx, window_pos.dy);
    previous_zoom_ = *zoom;
}

// Only hover is passed on to the chain, and every other event is consumed here. With wheel pan on,
// only the plain wheelup and wheeldown pan; the _ctrl variants fall through to the zoom branches.
Response ViewNavigation::event(const PositionRecord& window_pos, std::string_view type) {
    const Device& kernel = context_.device.device_root();
    const bool wheel_pan = scene_settings::mouse_wheel_pan.get(kernel);
    const double pan =
        scene_settings::mouse_pan_invert.get(kernel) ? -WHEEL_PAN_PIXELS : WHEEL_PAN_PIXELS;
    const bool zoom_invert = scene_settings::mouse_zoom_invert.get(kernel);
    const double in = zoom_invert ? 1.0 / WHEEL_ZOOM : WHEEL_ZOOM;
    const double out = zoom_invert ? WHEEL_ZOOM : 1.0 / WHEEL_ZOOM;

    if (type == "hover")
        return Response::chain;
    if (wheel_pan && (type == "wheelup" || type == "wheeldown")) {
        scene_.scene_widget().matrix.post_translate(0, type == "wheelup" ? -pan : pan);
        placement_step(window_pos);
    } else if (type == "wheelup" || type == "wheelup_ctrl") {
        zoom_about(in, window_pos);
    } else if (type == "wheeldown" || type == "wheeldown_ctrl") {
        zoom_about(out, window_pos);
    } else if (type == "zoom-in") {
        zoom_about(WHEEL_ZOOM, window_pos);
    } else if (type == "zoom-out") {
        zoom_about(1.0 / WHEEL_ZOOM, window_pos);
    } else if (type == "wheelleft") {
        translate(-pan, 0);
    } else if (type == "wheelright") {
        translate(pan, 0);
    } else if (type == "rightdown+alt" || type == "rightdown+control") {
        previous_zoom_ = 1.0;
        placement_point_ = geom::Point{window_pos.x, window_pos.y};
        placement_ = type == "rightdown+alt" ? Placement::zoom : Placement::pan;
    } else if (type == "rightup") {
        previous_zoom_.reset();
        placement_point_.reset();
        placement_ = Placement::none;
        placement_step(window_pos);
    } else if (type == "middledown" || type == "middleup") {
    } else if (type == "gesture-start") {
        previous_zoom_ = 1.0;
    } else if (type == "gesture-end") {
        previous_zoom_.reset();
    } else if (type.starts_with("zoom")) {
        gesture_zoom(window_pos, type);
    } else {
        placement_step(window_pos);
    }
    return Response::consume;
}

// This replaces the view outright rather than acting on the current one.
void focus_viewport_scene(Scene& scene, const geom::BBox& viewport, geom::Point window_size,
                          double buffer, bool lock) {
    scene.set_view(fitted_view(viewport, window_size, buffer, lock));
}

} // namespace vantrel::gui
