#pragma once
// The design itself: draws every element of the store through the renderer, and a click
// selects the topmost element under the pointer (or keeps the selection when the click lies
// inside it, or empties it on bare bed).
#include "gui/render/laser_render.h"
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

namespace vantrel::gui {

class ElementsWidget final : public Widget {
public:
    ElementsWidget(Scene& scene, const SceneContext& context, const LaserRender& renderer);

    Hit hit() const override { return Hit::hit; }
    Response event(const PositionRecord& window_pos, const PositionRecord& space_pos,
                   std::string_view event_type) override;
    // Paints under the model lock, so console lines that change the elements on the
    // scheduler's thread wait for the frame, and the frame for them.
    void draw(Canvas& canvas) override;

private:
    Scene& scene_;
    SceneContext context_;
    const LaserRender& renderer_;
};

} // namespace vantrel::gui
