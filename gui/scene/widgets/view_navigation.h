#pragma once
// What the scene's root does with the events no other widget took: the wheel zooms about the
// pointer or pans, Alt+right drags zoom and Ctrl+right drags pan, pinch gestures zoom, and any
// other drag that reaches it pans the view with the pointer. Every change acts on the view
// after its present value, in window pixels.
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"
#include "platform/geom/bbox.h"

#include <optional>
#include <string_view>

namespace vantrel::gui {

inline constexpr double WHEEL_ZOOM = 1.1;
inline constexpr double WHEEL_PAN_PIXELS = 25.0;

class ViewNavigation {
public:
    ViewNavigation(Scene& scene, const SceneContext& context);
    // Makes this the handler of the scene's root; the navigation must outlive the scene's use.
    void install();

    Response event(const PositionRecord& window_pos, std::string_view event_type);

private:
    enum class Placement { none, zoom, pan };

    void zoom_about(double factor, const PositionRecord& at);
    void translate(double dx, double dy);
    void placement_step(const PositionRecord& window_pos);
    void gesture_zoom(const PositionRecord& window_pos, std::string_view event_type);

    Scene& scene_;
    SceneContext context_;
    std::optional<double> previous_zoom_;
    std::optional<geom::Point> placement_point_;
    Placement placement_ = Placement::none;
};

// Fits the viewport (scene units) into a window of that size: grown by buffer times its size
// on each side, centred, scaled uniformly by the smaller scale with lock, else per axis.
void focus_viewport_scene(Scene& scene, const geom::BBox& viewport, geom::Point window_size,
                          double buffer = 0.0, bool lock = true);

} // namespace vantrel::gui
