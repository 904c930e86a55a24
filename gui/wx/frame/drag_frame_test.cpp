// Dragging the selection draws the design from kept pictures; the frame after the release is
// the full drawing again.
#include "gui/render/draw_mode.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "gui/wx/image_canvas.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct QuietHost final : SceneHost {
    void request_refresh() override {}
    void set_cursor(Cursor) override {}
    geom::Point window_size() const override { return {300, 300}; }
};

struct NoTree final : TreeHooks {
    void select_in_tree_by_selected() override {}
    void activate_selected_node() override {}
    void create_menu(const elements::ElementPtr&) override {}
};

// A scene over the design, fitted to the design's box the same way each time.
struct SceneOver {
    SceneOver(const SceneContext& context, const geom::BBox& fit)
        : widgets(scene, context, renderer, laser_path) {
        focus_viewport_scene(scene, fit, {300, 300}, 0.1);
    }
    image::Image frame() {
        ImageCanvas canvas(300, 300);
        scene.draw(canvas);
        return canvas.picture();
    }
    LaserRender renderer;
    LaserPath laser_path;
    Scene scene;
    SceneWidgets widgets;
};

int differing_pixels(const image::Image& a, const image::Image& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.color_at(x, y) != b.color_at(x, y);
    return differing;
}

TEST(DragFrame, DragDrawsKeptLayersAndTheFrameAfterReleaseIsTheFullDrawing) {
    const testing::LoadedDesign design =
        testing::load_design(std::string(VANTREL_RENDER_TESTDATA) + "/rect_and_circle.svg");
    ASSERT_EQ(design.elements.size(), 4u);
    // Only the selection box's measurements would tell the two scenes' widgets apart.
    design.kernel->set_attr("draw_mode", Value(std::int64_t{DRAW_MODE_SELECTION}));
    design.store->set_selected({design.elements[1]}); // the black rectangle
    const auto box = design.store->bounds();
    ASSERT_TRUE(box);
    QuietHost host;
    NoTree tree;
    const SceneContext context{*design.kernel, *design.store, host, tree};
    // The whole drawing, 100 x 100, from the rectangle's 40 units of width.
    const double unit = ((*box)[2] - (*box)[0]) / 40;
    const geom::BBox fit{0, 0, 100 * unit, 100 * unit};
    SceneOver dragged(context, fit);
    SceneOver reference(context, fit);

    geom::Point at = dragged.scene.convert_scene_to_window(
        {((*box)[0] + (*box)[2]) / 2, ((*box)[1] + (*box)[3]) / 2});
    dragged.scene.event(at, "leftdown");
    const image::Image before = dragged.frame();
    for (int step = 0; step < 3; ++step) {
        at.x += 4;
        dragged.scene.event(at, "move");
        dragged.frame();
    }
    // The first step took the pictures; the later ones drew only them.
    EXPECT_TRUE(dragged.widgets.elements.drew_kept_layers());
    const image::Image during = dragged.frame();
    EXPECT_TRUE(dragged.widgets.elements.drew_kept_layers());
    // The rectangle shows where a full drawing puts it: the kept picture travels by whole
    // pixels, so at most its two edges' anti-aliased columns may differ.
    const image::Image full_during = reference.frame();
    EXPECT_GT(differing_pixels(before, full_during), 0);
    EXPECT_LT(differing_pixels(during, full_during), 2 * 300);

    dragged.scene.event(at, "leftup");
    const image::Image after = dragged.frame();
    EXPECT_FALSE(dragged.widgets.elements.drew_kept_layers());
    EXPECT_EQ(differing_pixels(after, reference.frame()), 0);
}

} // namespace
} // namespace vantrel::gui
