#pragma once
// The rubber band: a drag on empty space draws a dashed rectangle, and its release emphasizes
// the elements it catches. Dragged right and down it takes only elements wholly inside;
// dragged any other way it takes elements with an edge in its range on both axes.
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

#include <optional>

namespace vantrel::gui {

class RectSelectWidget final : public Widget {
public:
    RectSelectWidget(Scene& scene, const SceneContext& context);

    Hit hit() const override { return Hit::hit; }
    Response event(const PositionRecord& window_pos, const PositionRecord& space_pos,
                   std::string_view event_type) override;
    void draw(Canvas& canvas) override;

private:
    void select(geom::Point start, geom::Point end);

    Scene& scene_;
    SceneContext context_;
    std::optional<geom::Point> start_, end_;
};

} // namespace vantrel::gui
