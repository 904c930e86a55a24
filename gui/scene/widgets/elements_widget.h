#pragma once
// The design itself: draws every element of the store through the renderer, and a click
// selects the topmost element under the pointer (or keeps the selection when the click lies
// inside it, or empties it on bare bed). A frame is drawn as one picture and drawn again from it
// while nothing that shapes it changed (see FrameCache); while the selection is dragged the
// design is drawn from kept pictures (see DragLayers); once the drag ends, in full again.
#include "gui/render/drag_layers.h"
#include "gui/render/laser_render.h"
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

#include <functional>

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

    // Asked at each frame whether the selection is being dragged.
    void set_drag_source(std::function<bool()> dragging) { dragging_ = std::move(dragging); }
    // Whether the last frame was a drag frame drawn wholly from the kept pictures.
    bool drew_kept_layers() const { return drag_.reused(); }
    // What the last frame showed of the design (outside a drag).
    FrameCache::Shown shown() const { return frames_.shown(); }

private:
    Scene& scene_;
    SceneContext context_;
    const LaserRender& renderer_;
    std::function<bool()> dragging_;
    DragLayers drag_;
    FrameCache frames_;
};

} // namespace vantrel::gui
