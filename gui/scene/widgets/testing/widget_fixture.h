#pragma once
// A kernel with the element store, a scene with every widget on it, a fake window and tree,
// and a fake clock, so the widgets are driven by named events as the panel would send them.
#include "gui/render/draw_mode.h"
#include "gui/render/testing/recording_canvas.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "kernel/elements/testing/store_test.h"

#include <string>
#include <vector>

namespace vantrel::gui::testing {

struct FakeHost final : SceneHost {
    int refreshes = 0;
    std::vector<Cursor> cursors;
    geom::Point size{800, 600};
    void request_refresh() override { ++refreshes; }
    void set_cursor(Cursor cursor) override { cursors.push_back(cursor); }
    geom::Point window_size() const override { return size; }
};

struct FakeTree final : TreeHooks {
    std::vector<std::string> calls;
    void select_in_tree_by_selected() override { calls.push_back("select"); }
    void activate_selected_node() override { calls.push_back("activate"); }
    void create_menu(const elements::ElementPtr&) override { calls.push_back("menu"); }
};

class WidgetFixture : public elements::testing::StoreTest {
protected:
    FakeClock clock;
    FakeHost host;
    FakeTree tree;
    LaserRender renderer;
    LaserPath laser_path;
    Scene scene{clock};
    SceneContext context{*kernel, *store, host, tree};
    SceneWidgets widgets{scene, context, renderer, laser_path};

    // A rectangle element in scene units, added to the store.
    elements::ElementPtr rect(double x0, double y0, double x1, double y1) {
        auto e = path(fmt::format("M{},{} H{} V{} H{} Z", x0, y0, x1, y1, x0),
                      geom::Color::from_rgb(0, 0, 0));
        store->add_elem(e);
        return e;
    }
    // A press, moves through the points and a release a second later: a drag, not a click.
    void drag(std::string_view button, std::vector<geom::Point> points) {
        scene.event(points.front(), fmt::format("{}down", button));
        for (std::size_t i = 1; i < points.size(); ++i)
            scene.event(points[i], "move");
        clock.advance(1.0);
        scene.event(points.back(), fmt::format("{}up", button));
    }
    void click(geom::Point at) {
        scene.event(at, "leftdown");
        scene.event(at, "leftup");
    }
    std::vector<std::string> draw() {
        RecordingCanvas canvas;
        scene.draw(canvas);
        return canvas.operations;
    }
};

} // namespace vantrel::gui::testing
