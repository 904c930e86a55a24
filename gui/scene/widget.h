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

    // Moves the widget and its subtree, stopping at ORIENTATION_ABSOLUTE widgets; a move that
    // is not finite is no move.
    void translate(double dx, double dy);
    void set_position(double x, double y) { translate(x - left, y - top); }
    // Moves the children so that their joint box is centred in this widget.
    void center_children();

    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }

protected:
    virtual void notify_added_to_parent(Widget&) {}
    virtual void notify_added_child(Widget&) {}
    virtual void notify_removed_child(Widget&) {}
    virtual void notify_moved_child(Widget&) {}

private:
    void layout(Widget& widget, int properties, std::size_t position);

    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
};

} // namespace vantrel::gui
