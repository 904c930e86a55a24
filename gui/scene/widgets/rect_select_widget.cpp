/*
 * Tracks a rubber band in scene coordinates from press to release, and on release sets each
 * element's emphasis from the band under the model lock. start_ and end_ hold values only between
 * a press and its release or click, and draw shows the band only then.
 */
#include "gui/scene/widgets/rect_select_widget.h"

#include <algorithm>

namespace vantrel::gui {

namespace {

const geom::Color band_colour = geom::Color::from_rgb(0, 0, 255);

bool within(double v, double low, double high) { return low <= v && v <= high; }

} // namespace

RectSelectWidget::RectSelectWidget(Scene& scene, const SceneContext& context)
    : Widget(All{})
    , scene_(scene)
    , context_(context) {}

Response RectSelectWidget::event(const PositionRecord&, const PositionRecord& at,
                                 std::string_view type) {
    if (type == "leftdown") {
        start_ = end_ = geom::Point{at.x, at.y};
        return Response::consume;
    }
    // A press and release with no drag ends the band without selecting anything, and returns drop
    // rather than consume.
    if (type == "leftclick") {
        start_.reset();
        end_.reset();
        return Response::drop;
    }
    if (type == "move") {
        end_ = geom::Point{at.x, at.y};
        context_.host.request_refresh();
        return Response::consume;
    }
    if (type == "leftup") {
        if (start_ && end_)
            select(*start_, *end_);
        start_.reset();
        end_.reset();
        context_.host.request_refresh();
        return Response::consume;
    }
    return Response::drop;
}

void RectSelectWidget::select(geom::Point start, geom::Point end) {
    elements::Elemental& store = context_.store;
    auto model = elements::lock_model();
    store.validate_bounds();
    // Crossing rule example: a band dragged from (100, 100) to (0, 0) catches a box spanning x 50
    // to 150 and y -20 to 50, because min_x and max_y lie in range; dragged right and down it
    // would not, since max_x is outside. A box larger than the band on both axes has no edge in
    // range and is not caught.
    const bool right_down = start.x <= end.x && start.y <= end.y;
    const double x0 = std::min(start.x, end.x), x1 = std::max(start.x, end.x);
    const double y0 = std::min(start.y, end.y), y1 = std::max(start.y, end.y);
    {
        elements::Elemental::BoundsDeferral once(store);
        for (const elements::ElementPtr& e : store.elems()) {
            const std::optional<geom::BBox> box = e->transformed_bbox();
            // An element with no box takes no part and keeps its emphasis.
            if (!box)
                continue;
            const bool caught =
                right_down ? within(box->min_x, x0, x1) && within(box->max_x, x0, x1) &&
                                 within(box->min_y, y0, y1) && within(box->max_y, y0, y1)
                           : (within(box->min_x, x0, x1) || within(box->max_x, x0, x1)) &&
                                 (within(box->min_y, y0, y1) || within(box->max_y, y0, y1));
            if (caught)
                store.emphasize(e);
            else
                store.unemphasize(e);
        }
    }
    // Runs after the deferral scope has closed.
    store.validate_bounds();
}

void RectSelectWidget::draw(Canvas& canvas) {
    if (!start_ || !end_)
        return;
    canvas.set_dash(PenDash::short_dash);
    // The band is three window pixels wide; the dash is set back to solid afterwards, so the next
    // widget draws solid lines.
    canvas.set_pen(band_colour, 3.0 / scene_.view().GetScaleX());
    geom::Path band;
    band.move_to(*start_)
        .line_to({end_->x, start_->y})
        .line_to(*end_)
        .line_to({start_->x, end_->y})
        .close();
    canvas.stroke_path(band);
    canvas.set_dash(PenDash::solid);
}

} // namespace vantrel::gui
