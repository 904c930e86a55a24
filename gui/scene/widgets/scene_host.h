#pragma once
// What the scene's widgets ask of the window around them, of the project tree and of the
// device, gathered so that the widgets include no toolkit and tests hand them fakes.
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/point.h"

namespace vantrel::gui {

// The pointer shapes the selection box offers over its edges and corners.
enum class Cursor { arrow, sizing, size_we, size_ns, size_nwse, size_nesw };

class SceneHost {
public:
    virtual ~SceneHost() = default;
    // Asks for a redraw; callable from any thread.
    virtual void request_refresh() = 0;
    // Asks, while a frame is drawn, for the next one as soon as this one is shown: this one put
    // only a stand-in on screen and the real picture is still to draw.
    virtual void request_refresh_at_once() { request_refresh(); }
    virtual void set_cursor(Cursor cursor) = 0;
    // The scene panel's client size in pixels.
    virtual geom::Point window_size() const = 0;
};

class TreeHooks {
public:
    virtual ~TreeHooks() = default;
    virtual void select_in_tree_by_selected() = 0;
    // Opens the property window of the selected element.
    virtual void activate_selected_node() = 0;
    // The context menu of the element, over the main frame.
    virtual void create_menu(const elements::ElementPtr& element) = 0;
};

// Everything a widget works with. The device's settings are read at each use (the kernel's
// through its root), so a change shows at the next event or frame.
struct SceneContext {
    Device& device;
    elements::Elemental& store;
    SceneHost& host;
    TreeHooks& tree;
};

} // namespace vantrel::gui
