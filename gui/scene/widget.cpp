/*
 * Implements the widget tree. Each widget owns its children in a vector and each child points back
 * to its parent. add_widget inserts a child, positions it with layout from the orientation flags,
 * and then calls the notify hooks. translate moves a whole subtree and reports each move to the
 * parent. process_draw recurses under each widget's matrix. The scene_ matrix operations all go
 * through a ViewMatrix copy and then call on_matrix_change.
 */
#include "gui/scene/widget.h"

#include "gui/scene/view_matrix.h"

#include <algorithm>
#include <cmath>

namespace vantrel::gui {

namespace {
// Infinite edges let an All widget contain every finite point and let an empty widget's inverted
// box drop out of any min/max union.
constexpr double inf = std::numeric_limits<double>::infinity();
}

Widget::Widget(All)
    : left(-inf)
    , top(-inf)
    , right(inf)
    , bottom(inf) {}

// Inverted, so it contains nothing and any union with it is the other box.
Widget::Widget()
    : left(inf)
    , top(inf)
    , right(-inf)
    , bottom(-inf) {}

Widget::Widget(double l, double t, double r, double b)
    : left(l)
    , top(t)
    , right(r)
    , bottom(b) {}

// Edges are inclusive; an empty widget (left = +inf) contains no point.
bool Widget::contains(double x, double y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
}

Response Widget::event(const PositionRecord&, const PositionRecord&, std::string_view) {
    return Response::chain;
}

void Widget::signal(std::string_view name, const std::vector<std::any>& args) {
    // Forwarded depth-first to every descendant; the base widget does nothing else with the
    // signal.
    for (const auto& child : children_)
        child->signal(name, args);
}

void Widget::process_draw(Canvas& canvas) {
    canvas.push();
    // The matrix is concatenated after push, so it covers this widget's draw and every child's
    // process_draw, each of which adds its own matrix.
    canvas.concat(matrix);
    draw(canvas);
    // Reverse order draws the first child last.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        (*it)->process_draw(canvas);
    canvas.pop();
}

Widget& Widget::add_widget(std::unique_ptr<Widget> widget, int flags, int index) {
    // The reference is taken before the pointer is moved into the vector, since widget is empty
    // afterwards.
    Widget& added = *widget;
    added.parent_ = this;
    std::size_t position = children_.size();
    // Any negative or too large index appends; e.g. with 3 children index 5 gives position 3.
    if (index >= 0 && static_cast<std::size_t>(index) < children_.size())
        position = static_cast<std::size_t>(index);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(widget));
    // Layout runs after insertion so that children_[position - 1] is the previous sibling, and
    // before the hooks so that they see the final position.
    layout(added, flags, position);
    added.notify_added_to_parent(*this);
    notify_added_child(added);
    return added;
}

void Widget::layout(Widget& widget, int flags, std::size_t position) {
    if (flags & ORIENTATION_ABSOLUTE)
        return;
    const double gap = (flags & ORIENTATION_NO_BUFFER) ? 0.0 : BUFFER;
    // After the absolute check, no bit of 16..512 set means the relative mode: the child's
    // coordinates are taken from this widget's corner, so a child at (5, 5) under left 100, top 0
    // goes to (105, 5).
    if ((flags & ORIENTATION_MODE_MASK) == 0) {
        widget.translate(left, top);
        return;
    }
    if (position == 0) {
        widget.set_position(left, top);
    } else {
        const Widget& previous = *children_[position - 1];
        if (flags & ORIENTATION_GRID) {
            // A grid with any of the low four bits set leaves the child where it is, and it skips
            // the centring below.
            if ((flags & ORIENTATION_DIM_MASK) != 0)
                return;
            if (flags & ORIENTATION_VERTICAL) {
                // Vertical grid: the child stacks directly under the previous one (without the
                // gap) if the column still fits; e.g. top 0, height 100, previous bottom 60, child
                // height 30 gives 100 >= 90, so it stacks. Otherwise it starts a new column at the
                // top, right of the previous child plus the gap.
                if (height() >= previous.bottom - top + widget.height())
                    widget.set_position(previous.left, previous.bottom);
                else
                    widget.set_position(previous.right + gap, top);
            } else if (width() >= previous.right - left + widget.width()) {
                // Horizontal grid: the child goes right of the previous one while the row fits the
                // width, else it starts a new row at the left edge under the previous child.
                widget.set_position(previous.right + gap, previous.top);
            } else {
                widget.set_position(left, previous.bottom + gap);
            }
        } else if (flags & ORIENTATION_HORIZONTAL) {
            widget.set_position(previous.right + gap, previous.top);
        } else if (flags & ORIENTATION_VERTICAL) {
            widget.set_position(previous.left, previous.bottom + gap);
        }
    }
    // Centring moves all the children together, so the group stays laid out as it was.
    if (flags & ORIENTATION_CENTERED)
        center_children();
}

std::unique_ptr<Widget> Widget::remove_widget(Widget* widget) {
    // Matched by pointer identity; a widget that is not a child gives nullptr and nothing changes.
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& child) { return child.get() == widget; });
    if (it == children_.end())
        return nullptr;
    return remove_widget(static_cast<std::size_t>(it - children_.begin()));
}

std::unique_ptr<Widget> Widget::remove_widget(std::size_t index) {
    if (index >= children_.size())
        return nullptr;
    // Ownership leaves the vector before the erase; the hooks then run with parent_ already
    // cleared.
    std::unique_ptr<Widget> removed = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    removed->parent_ = nullptr;
    removed->notify_removed_from_parent(*this);
    notify_removed_child(*removed);
    return removed;
}

void Widget::remove_all_widgets() {
    // Taking the last child each time keeps every index valid, and each removal runs its own
    // hooks.
    while (!children_.empty())
        remove_widget(children_.size() - 1);
}

std::unique_ptr<Widget> Widget::set_widget(std::size_t index, std::unique_ptr<Widget> widget) {
    // A null widget or an index past the end gives nullptr and changes nothing.
    if (index >= children_.size() || !widget)
        return nullptr;
    std::unique_ptr<Widget> old = std::move(children_[index]);
    old->parent_ = nullptr;
    // The new widget is not laid out; it keeps the position it already had.
    children_[index] = std::move(widget);
    children_[index]->parent_ = this;
    children_[index]->notify_added_to_parent(*this);
    notify_removed_child(*old);
    return old;
}

void Widget::translate(double dx, double dy) {
    // A zero move does nothing, and a non-finite one would carry infinity or NaN into the bounds
    // of the whole subtree.
    if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // The return comes before the loop, so an absolute widget's children stay put as well.
    if (properties & ORIENTATION_ABSOLUTE)
        return;
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    // The parent hears of the move before the children are moved.
    if (parent_)
        parent_->notify_moved_child(*this);
    for (const auto& child : children_)
        child->translate(dx, dy);
}

void Widget::center_children() {
    double l = inf, t = inf, r = -inf, b = -inf;
    for (const auto& child : children_) {
        l = std::min(l, child->left);
        t = std::min(t, child->top);
        r = std::max(r, child->right);
        b = std::max(b, child->bottom);
    }
    if (children_.empty())
        return;
    // E.g. this widget spans 0..100 and the children span 10..30: the centres are 50 and 20, so dx
    // = 30.
    const double dx = (left + right) / 2 - (l + r) / 2, dy = (top + bottom) / 2 - (t + b) / 2;
    for (const auto& child : children_)
        child->translate(dx, dy);
}

WidgetBounds Widget::union_children_bounds() const {
    // Starts from this widget's own box, and the recursion pulls in every descendant at any depth.
    WidgetBounds box{left, top, right, bottom};
    for (const auto& child : children_) {
        const WidgetBounds inner = child->union_children_bounds();
        box.left = std::min(box.left, inner.left);
        box.top = std::min(box.top, inner.top);
        box.right = std::max(box.right, inner.right);
        box.bottom = std::max(box.bottom, inner.bottom);
    }
    return box;
}

void Widget::center_widget(double x, double y) {
    const WidgetBounds box = union_children_bounds();
    // E.g. a union from 0 to 40 centred at x = 100 gives a move of 100 - 20 = 80.
    translate(x - (box.left + box.right) / 2, y - (box.top + box.bottom) / 2);
}

template <class Operation> void Widget::change_matrix(Operation operation) {
    // Going through ViewMatrix gives the widget's matrix the same rules, including ignored
    // post-operations on a singular matrix. on_matrix_change is called even when the operation
    // left the matrix as it was.
    ViewMatrix m(matrix);
    operation(m);
    matrix = m.matrix();
    on_matrix_change();
}

void Widget::scene_matrix_reset() {
    change_matrix([](ViewMatrix& m) { m.Reset(); });
}
void Widget::scene_post_scale(double sx, double sy, double ax, double ay) {
    change_matrix([&](ViewMatrix& m) { m.PostScale(sx, sy, ax, ay); });
}
void Widget::scene_post_pan(double px, double py) {
    change_matrix([&](ViewMatrix& m) { m.PostTranslate(px, py); });
}
void Widget::scene_post_rotate(double radians, double rx, double ry) {
    change_matrix([&](ViewMatrix& m) { m.PostRotate(radians, rx, ry); });
}
void Widget::scene_pre_scale(double sx, double sy, double ax, double ay) {
    change_matrix([&](ViewMatrix& m) { m.PreScale(sx, sy, ax, ay); });
}
void Widget::scene_pre_pan(double px, double py) {
    change_matrix([&](ViewMatrix& m) { m.PreTranslate(px, py); });
}
void Widget::scene_pre_rotate(double radians, double rx, double ry) {
    change_matrix([&](ViewMatrix& m) { m.PreRotate(radians, rx, ry); });
}

} // namespace vantrel::gui
