#include "gui/scene/widgets/elements_widget.h"

#include "gui/scene/widgets/scene_settings.h"

#include <algorithm>

namespace vantrel::gui {

ElementsWidget::ElementsWidget(Scene& scene, const SceneContext& context,
                               const LaserRender& renderer)
    : Widget(All{})
    , scene_(scene)
    , context_(context)
    , renderer_(renderer) {}

Response ElementsWidget::event(const PositionRecord&, const PositionRecord& at,
                               std::string_view type) {
    if (type != "leftclick")
        return Response::drop;
    context_.store.set_selected_by_position({at.x, at.y});
    context_.tree.select_in_tree_by_selected();
    return Response::consume;
}

void ElementsWidget::draw(Canvas& canvas) {
    const double zoom = std::max(1.0 / scene_.view().GetScaleX(), 1.0);
    auto model = elements::lock_model();
    const std::vector<elements::ElementPtr> all = context_.store.elems();
    renderer_.render(all, canvas, draw_mode_of(context_.device), zoom);
}

} // namespace vantrel::gui
