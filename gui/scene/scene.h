#pragma once
// The scene: the widget tree (a root with an interface layer in window pixels and a scene
// layer under the view matrix), the hit chain found at each press, and the routing of named
// pointer events along it. No toolkit: the window hands it positions and names.
#include "gui/scene/view_matrix.h"
#include "gui/scene/widget.h"
#include "kernel/base/clock.h"
#include "kernel/module.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::gui {

// A widget spanning all space that takes events last (the scene's background).
class SceneSpaceWidget : public Widget {
public:
    using EventHandler =
        std::function<Response(const PositionRecord& window_pos, const PositionRecord& space_pos,
                               std::string_view event_type)>;

    SceneSpaceWidget()
        : Widget(All{}) {}
    Hit hit() const override { return Hit::delegate_and_hit; }
    // The view's zoom and pan live with the window's widgets; without them events pass on.
    Response event(const PositionRecord& window_pos, const PositionRecord& space_pos,
                   std::string_view event_type) override {
        return on_event ? on_event(window_pos, space_pos, event_type) : Response::chain;
    }

    EventHandler on_event;
};

// A "leftup" no later than this after the press is a "leftclick".
inline constexpr double click_seconds = 0.15;

// The factor of a touch gesture's step, "zoom 1.25"; nothing for any other name.
std::optional<double> parse_zoom_event(std::string_view event_type);

// The module the main frame opens on its device. Opened, it declares the device's draw mode and
// rotary scales and the kernel's mouse settings; closed, it strips the render caches and
// decorations off every element of the store.
class Scene : public Module {
public:
    // The clock times clicks; not owned, outlives the scene.
    explicit Scene(const Clock& clock = Clock::system());

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    // Stretches the view by the device's scale_x and scale_y about the window's origin (after
    // its present value), or undoes that, and asks for a redraw.
    void rotary_stretch();
    void rotary_unstretch();

    SceneSpaceWidget& widget_root() { return *root_; }
    Widget& scene_widget() { return *scene_widget_; }
    Widget& interface_widget() { return *interface_widget_; }

    // The view matrix: scene units to window pixels.
    ViewMatrix view() const { return ViewMatrix(scene_widget_->matrix); }
    void set_view(const ViewMatrix& view) { scene_widget_->matrix = view.matrix(); }

    Widget& add_scenewidget(std::unique_ptr<Widget> widget, int properties = ORIENTATION_RELATIVE);
    Widget& add_interfacewidget(std::unique_ptr<Widget> widget,
                                int properties = ORIENTATION_RELATIVE);

    geom::Point convert_scene_to_window(geom::Point p) const;
    geom::Point convert_window_to_scene(geom::Point p) const;

    // Routes one named event at a window position.
    void event(geom::Point window_pos, std::string_view event_type);
    void signal(std::string_view name, const std::vector<std::any>& args = {});
    // Draws the whole tree; the canvas's present transform is window pixels.
    void draw(Canvas& canvas) { root_->process_draw(canvas); }

    // Every widget wanting events with its widget-to-window matrix, in visiting order.
    void rebuild_hittable_chain();
    // Keeps those of the hittable widgets that contain the position.
    void find_hit_chain(geom::Point window_pos);
    std::vector<Widget*> hit_chain() const;

    // Forgets a widget about to leave the tree, so the chain holds no dangling pointer.
    void forget(const Widget* widget);

private:
    void visit(Widget& widget, const geom::Matrix& parent);
    void stretch_view(bool undo);

    const Clock& clock_;
    std::unique_ptr<SceneSpaceWidget> root_;
    Widget* interface_widget_ = nullptr;
    Widget* scene_widget_ = nullptr;
    std::vector<std::pair<Widget*, geom::Matrix>> hittable_;
    std::vector<std::optional<std::pair<Widget*, geom::Matrix>>> chain_;
    std::optional<geom::Point> last_position_;
    std::optional<TimePoint> time_;
};

} // namespace vantrel::gui
