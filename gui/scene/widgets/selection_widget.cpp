/*
 * The selection box over the emphasized elements. A hover or press picks a tool from where the
 * pointer sits against the box's edges; a move then either shifts the selection or scales it about
 * the opposite edge or corner, and a release ends the drag. left, top, right and bottom are a copy
 * of the store's bounds, taken at hover and press and shifted by moves. save_width_ and
 * save_height_ carry the box size from one scale step to the next, and moving_ tells the elements
 * widget that a move drag is under way.
 */
#include "gui/scene/widgets/selection_widget.h"

#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"
#include "kernel/elements/element_lock.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <utility>

namespace vantrel::gui {

namespace {

const geom::Color selection_colour = geom::Color::from_rgb(160, 127, 160);
const geom::Color measure_colour = geom::Color::from_rgb(127, 127, 127);

Cursor cursor_of(SelectionTool tool) {
    switch (tool) {
    case SelectionTool::move: return Cursor::sizing;
    case SelectionTool::west:
    case SelectionTool::east: return Cursor::size_we;
    case SelectionTool::north:
    case SelectionTool::south: return Cursor::size_ns;
    case SelectionTool::south_east:
    case SelectionTool::north_west: return Cursor::size_nwse;
    case SelectionTool::north_east:
    case SelectionTool::south_west: return Cursor::size_nesw;
    }
    // Reached only for a value outside the enum's cases.
    return Cursor::arrow;
}

bool is_corner(SelectionTool tool) {
    return tool == SelectionTool::south_east || tool == SelectionTool::north_west ||
           tool == SelectionTool::north_east || tool == SelectionTool::south_west;
}

geom::Path line(double x0, double y0, double x1, double y1) {
    geom::Path path;
    path.move_to({x0, y0}).line_to({x1, y1});
    return path;
}

} // namespace

SelectionWidget::SelectionWidget(Scene& scene, const SceneContext& context)
    : scene_(scene)
    , context_(context) {}

Hit SelectionWidget::hit() const {
    // With no selection it returns delegate instead of hit.
    return context_.store.bounds() ? Hit::hit : Hit::delegate;
}

bool SelectionWidget::contains(double x, double y) const {
    const std::optional<elements::Bounds> b = context_.store.bounds();
    if (!b)
        return false;
    // Taking min and max lets a box whose corners are stored in either order still match.
    return std::min((*b)[0], (*b)[2]) <= x && x <= std::max((*b)[0], (*b)[2]) &&
           std::min((*b)[1], (*b)[3]) <= y && y <= std::max((*b)[1], (*b)[3]);
}

void SelectionWidget::take_bounds() {
    if (const std::optional<elements::Bounds> b = context_.store.bounds()) {
        left = (*b)[0];
        top = (*b)[1];
        right = (*b)[2];
        bottom = (*b)[3];
    } else {
        // With no selection the edges form an inverted, infinite box that holds no point.
        left = top = std::numeric_limits<double>::infinity();
        right = bottom = -std::numeric_limits<double>::infinity();
    }
}

void SelectionWidget::choose_tool(const PositionRecord& at) {
    const ViewMatrix view = scene_.view();
    // The bands are SELECTION_BAND_PIXELS window pixels, converted to scene units separately on
    // each axis.
    const double band_x = SELECTION_BAND_PIXELS / view.GetScaleX();
    const double band_y = SELECTION_BAND_PIXELS / view.GetScaleY();
    const double x_in = at.x - left, y_in = at.y - top;
    const double x_far = width() - band_x, y_far = height() - band_y;
    SelectionTool tool = SelectionTool::move;
    const elements::ElementPtr first = context_.store.first_element({.selected = true});
    // Only the first selected element is asked; when it is locked, the tool stays move.
    const bool locked = [&] {
        auto model = elements::lock_model();
        return first && elements::is_locked(*first);
    }();
    // Later tests overwrite earlier ones, so corners win over edges: for a box from 0 to 100 with
    // bands of 5 and the pointer at (98, 2), north is set, then east, then north_east.
    if (!locked) {
        if (x_in <= band_x)
            tool = SelectionTool::west;
        if (y_in <= band_y)
            tool = SelectionTool::north;
        if (x_in >= x_far)
            tool = SelectionTool::east;
        if (y_in >= y_far)
            tool = SelectionTool::south;
        if (x_in >= x_far && y_in >= y_far)
            tool = SelectionTool::south_east;
        if (x_in <= band_x && y_in <= band_y)
            tool = SelectionTool::north_west;
        if (x_in >= x_far && y_in <= band_y)
            tool = SelectionTool::north_east;
        if (x_in <= band_x && y_in >= y_far)
            tool = SelectionTool::south_west;
    }
    tool_ = tool;
    const Cursor cursor = cursor_of(tool);
    // The host is told only when the cursor changes.
    if (cursor_ != cursor) {
        cursor_ = cursor;
        context_.host.set_cursor(cursor);
    }
}

Response SelectionWidget::event(const PositionRecord&, const PositionRecord& at,
                                std::string_view type) {
    elements::Elemental& store = context_.store;
    if (type == "hover") {
        take_bounds();
        choose_tool(at);
        return Response::chain;
    }
    if (type == "rightdown") {
        // A right press first selects what lies under the pointer, then opens the menu of the
        // first emphasized element, if there is one.
        store.set_selected_by_position({at.x, at.y});
        if (const elements::ElementPtr first = store.first_element({.emphasized = true}))
            context_.tree.create_menu(first);
        return Response::consume;
    }
    if (type == "doubleclick") {
        store.set_selected_by_position({at.x, at.y});
        context_.tree.activate_selected_node();
        return Response::consume;
    }
    if (type == "leftdown" || type == "middledown") {
        moving_ = false;
        take_bounds();
        // The hover that picks the tool reaches this widget only once a press put it in the
        // chain, so the press picks it too: the first drag of a handle scales.
        choose_tool(at);
        save_width_ = width();
        save_height_ = height();
        // Only the left button keeps corner scaling uniform; the middle button scales the two axes
        // separately.
        uniform_ = type == "leftdown";
        return Response::consume;
    }
    // A quick press and release arrives as a click, which also ends a drag.
    if ((type == "leftup" || type == "middleup" || type == "leftclick") &&
        std::exchange(moving_, false))
        context_.host.request_refresh(); // the frame at rest is drawn in full again
    if (type == "leftup" || type == "middleup") {
        store.ensure_positive_bounds();
        return Response::consume;
    }
    if (type == "move") {
        // With nothing emphasized, a move is swallowed and changes nothing.
        if (!store.has_emphasis())
            return Response::consume;
        // A move with no press before it takes the current box size.
        if (!save_width_ || !save_height_) {
            save_width_ = width();
            save_height_ = height();
        }
        if (tool_ == SelectionTool::move) {
            moving_ = true;
            move_step(at.dx, at.dy);
        } else
            scale_step(at);
        return Response::consume;
    }
    return Response::chain;
}

void SelectionWidget::scale_step(const PositionRecord& at) {
    // Each factor is the pointer's distance from the anchored edge over the size kept from the
    // last step, and the kept size then becomes the new size, so the factors multiply out to
    // pointer distance over starting size. Example: with the east tool on a box with left 0 and
    // width 100, dragging to 150 gives 1.5 and a size of 150; dragging on to 160 gives 160/150,
    // 1.6 in all. Only the anchored edges are read, and scaling about the anchor does not move it.
    const double sw = *save_width_, sh = *save_height_;
    double sx = 1.0, sy = 1.0;
    geom::Point anchor;
    switch (tool_) {
    case SelectionTool::west: sx = (right - at.x) / sw, anchor = {right, top}; break;
    case SelectionTool::east: sx = (at.x - left) / sw, anchor = {left, top}; break;
    case SelectionTool::north: sy = (bottom - at.y) / sh, anchor = {left, bottom}; break;
    case SelectionTool::south: sy = (at.y - top) / sh, anchor = {left, top}; break;
    case SelectionTool::south_east:
        sx = (at.x - left) / sw, sy = (at.y - top) / sh, anchor = {left, top};
        break;
    case SelectionTool::north_west:
        sx = (right - at.x) / sw, sy = (bottom - at.y) / sh, anchor = {right, bottom};
        break;
    case SelectionTool::north_east:
        sx = (at.x - left) / sw, sy = (bottom - at.y) / sh, anchor = {left, bottom};
        break;
    case SelectionTool::south_west:
        sx = (right - at.x) / sw, sy = (at.y - top) / sh, anchor = {right, top};
        break;
    case SelectionTool::move: return;
    }
    if (is_corner(tool_) && uniform_)
        sx = sy = (sx + sy) / 2;
    // A factor of zero would make the matrices singular, and no later drag could bring the
    // elements back: such a step (the pointer on the anchor, or a box of no width) is skipped.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    save_width_ = sw * sx;
    save_height_ = sh * sy;
    elements::Elemental& store = context_.store;
    {
        auto model = elements::lock_model();
        elements::Elemental::BoundsDeferral once(store);
        for (const elements::ElementPtr& e : store.elems({.emphasized = true})) {
            // Locked elements stay as they are while the rest are scaled.
            if (elements::is_locked(*e))
                continue;
            e->matrix.post_scale(sx, sy, anchor.x, anchor.y);
            store.modified(e);
        }
    }
    store.validate_bounds();
    context_.host.request_refresh();
}

void SelectionWidget::move_step(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    {
        auto model = elements::lock_model();
        elements::Elemental::BoundsDeferral once(context_.store);
        context_.store.move_selected(dx, dy);
    }
    // The kept edges follow the move, so the next tool pick matches the box without reading the
    // store.
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    context_.host.request_refresh();
}

void SelectionWidget::draw(Canvas& canvas) {
    if (draw_mode_of(context_.device) & DRAW_MODE_SELECTION)
        return;
    const std::optional<elements::Bounds> b = context_.store.bounds();
    if (!b)
        return;
    const auto [x0, y0, x1, y1] = *b;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double scale = scene_.view().GetScaleX();
    canvas.set_dash(PenDash::dot);
    // The box is two window pixels wide and dotted; the dash goes back to solid before the text is
    // drawn.
    canvas.set_pen(selection_colour, 2.0 / scale);
    // Guide lines run from the axes to the box: at cx from y 0 to the top edge, and at cy from x 0
    // to the left edge.
    geom::Path box = line(cx, 0, cx, y0);
    box.append(line(0, cy, x0, cy));
    box.move_to({x0, y0}).line_to({x1, y0}).line_to({x1, y1}).line_to({x0, y1}).close();
    canvas.stroke_path(box);
    canvas.set_dash(PenDash::solid);

    const Device& kernel = context_.device.device_root();
    const double convert = scene_settings::units_convert.get(kernel);
    const std::string name = scene_settings::units_name.get(kernel);
    // The text is 14 window pixels high, and never less than one scene unit.
    const Font font{"sans", "bold", std::max(14.0 / scale, 1.0), measure_colour};
    const auto measure = [&](double length, double x, double y) {
        // Lengths are shown in display units with one decimal: with units_convert of 100, a width
        // of 2500 reads 25.0 followed by the units' name.
        canvas.draw_text(fmt::format("{:.1f}{}", length / convert, name), x, y, font);
    };
    // The labels give, in order, the top edge's distance from y 0, the left edge's distance from x
    // 0, the height beside the right edge and the width under the bottom edge.
    measure(y0, cx, y0 / 2);
    measure(x0, x0 / 2, cy);
    measure(y1 - y0, x1, cy);
    measure(x1 - x0, cx, y1);
}

} // namespace vantrel::gui
