#pragma once
// The scene the main frame shows: the root's view navigation, and the widgets in the order
// they stack (the first on top, the first asked): selection box, rubber band, laser path,
// elements, bed and grid in the scene layer; rulers and reticle over them in the interface.
#include "gui/render/laser_render.h"
#include "gui/scene/scene.h"
#include "gui/scene/widgets/elements_widget.h"
#include "gui/scene/widgets/grid_widget.h"
#include "gui/scene/widgets/guide_widget.h"
#include "gui/scene/widgets/head_widgets.h"
#include "gui/scene/widgets/rect_select_widget.h"
#include "gui/scene/widgets/scene_host.h"
#include "gui/scene/widgets/selection_widget.h"
#include "gui/scene/widgets/view_navigation.h"

#include <memory>

namespace vantrel::gui {

class SceneWidgets {
public:
    // The scene, context, renderer and laser path must outlive this.
    SceneWidgets(Scene& scene, const SceneContext& context, const LaserRender& renderer,
                 const LaserPath& laser_path);
    SceneWidgets(const SceneWidgets&) = delete;
    SceneWidgets& operator=(const SceneWidgets&) = delete;
    ~SceneWidgets();

    // Fits the bed (or the given box) into a window of that size.
    void focus_bed(geom::Point window_size, double buffer = 0.1);

    SelectionWidget& selection;
    RectSelectWidget& rect_select;
    LaserPathWidget& laser_path;
    ElementsWidget& elements;
    GridWidget& grid;
    GuideWidget& guide;
    ReticleWidget& reticle;

private:
    Scene& scene_;
    SceneContext context_;
    ViewNavigation navigation_;
};

} // namespace vantrel::gui
