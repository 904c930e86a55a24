/*
 * Builds the main frame's widgets in stacking order, installs the view navigation and links the
 * elements widget to the selection's drag state. The references it hands out point into the scene,
 * which owns the widgets once they are handed over.
 */
#include "gui/scene/widgets/scene_widgets.h"

#include "gui/scene/scene_settings.h"
#include "kernel/device_setting.h"
#include "platform/geom/scene_units.h"

namespace vantrel::gui {

namespace {

// Makes W from the scene and the given arguments, hands it to the scene layer, and casts the
// reference the scene gives back to W.
template <class W, class... Args> W& add_scene(Scene& scene, Args&&... args) {
    return static_cast<W&>(
        scene.add_scenewidget(std::make_unique<W>(scene, std::forward<Args>(args)...)));
}

template <class W, class... Args> W& add_interface(Scene& scene, Args&&... args) {
    return static_cast<W&>(
        scene.add_interfacewidget(std::make_unique<W>(scene, std::forward<Args>(args)...)));
}

} // namespace

SceneWidgets::SceneWidgets(Scene& scene, const SceneContext& context, const LaserRender& renderer,
                           const LaserPath& path)
    : selection(add_scene<SelectionWidget>(scene, context))
    , rect_select(add_scene<RectSelectWidget>(scene, context))
    , laser_path(add_scene<LaserPathWidget>(scene, context, path))
    , elements(add_scene<ElementsWidget>(scene, context, renderer))
    , grid(add_scene<GridWidget>(scene, context))
    , guide(add_interface<GuideWidget>(scene, context))
    , reticle(add_interface<ReticleWidget>(scene, context))
    , scene_(scene)
    , context_(context)
    , navigation_(scene, context) {
    navigation_.install();
    // The elements widget asks this at every frame, so a move drag is drawn from the kept
    // pictures.
    elements.set_drag_source([&moving = selection] { return moving.moving(); });
}

// Clears the root's event hook before navigation_ and the other members are destroyed.
SceneWidgets::~SceneWidgets() { scene_.widget_root().on_event = nullptr; }

void SceneWidgets::focus_bed(geom::Point window_size, double buffer) {
    const geom::BBox bed{
        0, 0,
        static_cast<double>(settings::bed_width.get(context_.device)) * geom::SCENE_UNITS_PER_MM,
        static_cast<double>(settings::bed_height.get(context_.device)) * geom::SCENE_UNITS_PER_MM};
    focus_viewport_scene(scene_, bed, window_size, buffer);
}

} // namespace vantrel::gui
