#pragma once
// One node of the scene's widget tree: a box in its parent's space, its own matrix, the
// children it lays out, and the answers it gives to the hit chain and to routed events.
#include "gui/render/canvas.h"
#include "platform/geom/matrix.h"

#include <any>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

enum class Hit { hit, delegate, hit_and_delegate, delegate_and_hit };
enum class Response { consume = 0, abort = 1, chain = 2, drop = 3 };

inline constexpr int ORIENTATION_RELATIVE = 0;
inline constexpr int ORIENTATION_ABSOLUTE = 16;
inline constexpr int ORIENTATION_CENTERED = 32;
inline constexpr int ORIENTATION_HORIZONTAL = 64;
inline constexpr int ORIENTATION_VERTICAL = 128;
inline constexpr int ORIENTATION_GRID = 256;
inline constexpr int ORIENTATION_NO_BUFFER = 512;
inline constexpr int ORIENTATION_MODE_MASK = 1008;
inline constexpr int ORIENTATION_DIM_MASK = 15;
inline constexpr int ORIENTATION_MASK = 1023;
inline constexpr double BUFFER = 10.0;

// A box as left, top, right, bottom; inverted (left > right) when it holds nothing.
struct WidgetBounds {
    double left, top, right, bottom;
};

// A pointer position with the previous one and the move between them.
struct PositionRecord {
    double x = 0, y = 0, px = 0, py = 0, dx = 0, dy = 0;
};

class Widget {
public:
    // Spanning all space: the background widgets that contain every point.
    struct All {};
    explicit Widget(All);
    // An empty box until it is given one.
    Widget();
    Widget(double left, double top, double right, double bottom);
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    double left = 0, top = 0, right = 0, bottom = 0;
    geom::Matrix matrix;
    // The widget's own ORIENTATION_ flags; moves leave an ORIENTATION_ABSOLUTE one in place.
    int properties = ORIENTATION_RELATIVE;

    double width() const { return right - left; }
    double height() const { return bottom - top; }

    virtual Hit hit() const { return Hit::delegate; }
    virtual bool contains(double x, double y) const;
    virtual Response event(const PositionRecord& window_pos, const PositionRecord& space_pos,
                           std::string_view event_type);
    virtual void signal(std::string_view name, const std::vector<std::any>& args);
    // The widget's own drawing, in its own space.
    virtual void draw(Canvas&) {}
    // Draws the widget under its matrix, then its children from the last to the first, so the
    // first child ends on top.
    virtual void process_draw(Canvas& canvas);

    // Inserts before index when it names a child, else appends; lays the widget out.
    Widget& add_widget(std::unique_ptr<Widget> widget, int properties = 0, int index = -1);
    std::unique_ptr<Widget> remove_widget(Widget* widget);
    std::unique_ptr<Widget> remove_widget(std::size_t index);
    void remove_all_widgets();
    // Puts widget in the place of the child at index and gives back the one it replaces;
    // nothing happens for an index that names no child.
    std::unique_ptr<Widget> set_widget(std::size_t index, std::unique_ptr<Widget> widget);

    // Moves the widget and its subtree, stopping at ORIENTATION_ABSOLUTE widgets; a move that
    // is not finite is no move.
    void translate(double dx, double dy);
    void set_position(double x, double y) { translate(x - left, y - top); }
    // Moves the children so that their joint box is centred in this widget.
    void center_children();
    // The smallest box holding this widget's bounds and those of all its descendants.
    WidgetBounds union_children_bounds() const;
    // Moves the widget (with its subtree) so that union_children_bounds() is centred on (x, y).
    void center_widget(double x, double y);

    // Operations on the widget's matrix, each followed by on_matrix_change: post-operations
    // apply after the present matrix, pre-operations before it.
    void scene_matrix_reset();
    void scene_post_scale(double sx, double sy, double ax = 0.0, double ay = 0.0);
    void scene_post_scale(double s) { scene_post_scale(s, s); }
    void scene_post_pan(double px, double py);
    void scene_post_rotate(double radians, double rx = 0.0, double ry = 0.0);
    void scene_pre_scale(double sx, double sy, double ax = 0.0, double ay = 0.0);
    void scene_pre_scale(double s) { scene_pre_scale(s, s); }
    void scene_pre_pan(double px, double py);
    void scene_pre_rotate(double radians, double rx = 0.0, double ry = 0.0);
    double get_scale_x() const { return matrix.a; }
    double get_scale_y() const { return matrix.d; }
    double get_skew_x() const { return matrix.b; }
    double get_skew_y() const { return matrix.c; }
    double get_translate_x() const { return matrix.e; }
    double get_translate_y() const { return matrix.f; }

    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }

protected:
    virtual void notify_added_to_parent(Widget&) {}
    virtual void notify_added_child(Widget&) {}
    virtual void notify_removed_from_parent(Widget&) {}
    virtual void notify_removed_child(Widget&) {}
    virtual void notify_moved_child(Widget&) {}
    virtual void on_matrix_change() {}

private:
    template <class Operation> void change_matrix(Operation operation);
    void layout(Widget& widget, int properties, std::size_t position);

    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
};

} // namespace vantrel::gui
