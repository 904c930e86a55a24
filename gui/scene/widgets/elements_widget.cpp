#include "gui/scene/widgets/elements_widget.h"

#include "gui/scene/scene_settings.h"

#include <algorithm>

namespace vantrel::gui {

namespace {

// The longest the elements' part of one frame takes before the rest waits for the next frame.
constexpr std::chrono::milliseconds frame_budget{50};

} // namespace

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
    // Read in place under the lock: a copy of a large design's list costs a frame's worth of
    // time. Its empty slots draw nothing.
    const std::vector<elements::ElementPtr>& all = context_.store.element_slots_in_place();
    const std::int64_t flags = draw_mode_of(context_.device);
    if (!dragging_ || !dragging_()) {
        drag_.clear();
        // A large design is drawn over several frames, so the window's thread is never held
        // long; each frame shows what is drawn so far and asks for the next.
        if (frames_.render_in_slices(renderer_, all, canvas, flags, zoom, frame_budget,
                                     context_.store.revision()))
            return;
        // The stand-in takes a few milliseconds; a tick's wait after it would only delay the
        // sharp picture.
        if (frames_.only_stand_in())
            context_.host.request_refresh_at_once();
        else
            context_.host.request_refresh();
        return;
    }
    frames_.clear();
    std::vector<elements::ElementPtr> resting, moving;
    for (const elements::ElementPtr& e : all)
        if (e)
            (e->deco.emphasized ? moving : resting).push_back(e);
    drag_.render(renderer_, resting, moving, canvas, flags, zoom);
}

} // namespace vantrel::gui
