/*
 * Tests the scene as a kernel module, opened and closed through the registry, along with the
 * zoom-name parser and the matrix, bounds and centring rules of Widget.
 */
#include "gui/scene/scene.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "kernel/registry.h"
#include "kernel/testing/signal_capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::gui {
namespace {

class SceneModule : public ::testing::Test {
protected:
    // The Elemental store is opened first, so the scene finds a store to strip when it closes.
    SceneModule() {
        elements::register_elemental(*kernel);
        store = kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
        kernel->register_module("Scene", class_entry<Scene>("Scene"));
        scene = kernel->using_as<Scene>("module", "Scene");
    }

    std::shared_ptr<Kernel> kernel = std::make_shared<Kernel>();
    std::shared_ptr<elements::Elemental> store;
    std::shared_ptr<Scene> scene;
};

// Opening through using_as runs initialize, which declares each setting at its default.
TEST_F(SceneModule, OpeningDeclaresTheDrawModeTheRotaryScalesAndTheMouseSettings) {
    ASSERT_TRUE(scene);
    EXPECT_EQ(kernel->get_attr("draw_mode")->as_int(), 0);
    EXPECT_EQ(kernel->get_attr("scale_x")->as_real(), 1.0);
    EXPECT_EQ(kernel->get_attr("scale_y")->as_real(), 1.0);
    for (const char* key : {"mouse_zoom_invert", "mouse_pan_invert", "mouse_wheel_pan"})
        EXPECT_FALSE(kernel->get_attr(key)->as_bool()) << key;
}

TEST_F(SceneModule, RotaryStretchScalesTheViewAboutTheOriginAndUnstretchUndoesIt) {
    testing::SignalCapture signals(*kernel);
    kernel->set_attr("scale_x", Value(2.0));
    kernel->set_attr("scale_y", Value(0.5));
    ViewMatrix view;
    view.PostTranslate(10, 20);
    scene->set_view(view);
    scene->rotary_stretch();
    // Translate (10, 20) then scales (2, 0.5) give x' = 2(x + 10) = 2x + 20 and y' = 0.5(y + 20) =
    // 0.5y + 10.
    EXPECT_EQ(scene->view().matrix(), geom::Matrix(2, 0, 0, 0.5, 20, 10));
    scene->rotary_unstretch();
    EXPECT_EQ(scene->view().matrix(), geom::Matrix::translation(10, 20));
    // There is one refresh_scene for the stretch and one for the unstretch.
    EXPECT_EQ(signals.of("refresh_scene").size(), 2u);
    // A scale of 0 would leave a view nothing can undo.
    kernel->set_attr("scale_x", Value(0.0));
    scene->rotary_stretch();
    // A scale_x of 0 counts as 1, so only y is halved: x + 10 and 0.5y + 10.
    EXPECT_EQ(scene->view().matrix(), geom::Matrix(1, 0, 0, 0.5, 10, 10));
}

TEST_F(SceneModule, ClosingStripsEveryElementsCacheAndDecorations) {
    auto e = elements::Element::make(geom::Path{});
    store->add_elems({e});
    e->deco.cache = std::make_shared<elements::RenderCache>();
    store->select(e);
    // Closing runs finalize, which unregisters e from the store.
    kernel->module_instance_close("Scene");
    EXPECT_FALSE(e->deco.cache);
    EXPECT_FALSE(e->deco.selected);
}

TEST(ZoomEvent, CarriesTheGesturesFactor) {
    struct Case {
        const char* name;
        std::optional<double> factor;
    };
    // "zoom" and "zoom-in" lack the "zoom " prefix, "zoom " has no number, "zoom 2x" leaves text
    // over and "zoom nan" is not finite.
    for (const Case& c :
         {Case{"zoom 1.25", 1.25}, Case{"zoom 0.5", 0.5}, Case{"zoom", {}}, Case{"zoom ", {}},
          Case{"zoom 2x", {}}, Case{"zoom nan", {}}, Case{"zoom-in", {}}, Case{"wheelup", {}}})
        EXPECT_EQ(parse_zoom_event(c.name), c.factor) << c.name;
}

// Counts its matrix changes.
class CountingWidget : public Widget {
public:
    using Widget::Widget;
    int changes = 0;
    void on_matrix_change() override { ++changes; }
};

TEST(WidgetMatrix, PostOperationsApplyAfterThePresentMatrixAndPreOperationsBefore) {
    struct Case {
        const char* label;
        void (*operate)(Widget&);
        geom::Point from, to;
        int changes;
    };
    // The rotate case turns (200, 0), which sits 100 from the centre (100, 0), a quarter turn to
    // (100, 100).
    for (const Case& c : {
             Case{"post scale after pan",
                  [](Widget& w) {
                      // Pan 10, then scale 2 after it: (0, 0) goes to (10, 0) and then to (20, 0).
                      w.scene_post_pan(10, 0);
                      w.scene_post_scale(2);
                  },
                  {0, 0},
                  {20, 0},
                  2},
             Case{"pre scale before pan",
                  [](Widget& w) {
                      w.scene_post_pan(10, 0);
                      // Scale 2 goes before the pan: (1, 0) goes to (2, 0) and then to (12, 0).
                      w.scene_pre_scale(2);
                  },
                  {1, 0},
                  {12, 0},
                  2},
             Case{"post rotate about a centre",
                  [](Widget& w) { w.scene_post_rotate(std::numbers::pi / 2, 100, 0); },
                  {200, 0},
                  {100, 100},
                  1},
             Case{"pre pan then reset",
                  [](Widget& w) {
                      // The reset undoes the pan and leaves (3, 4) in place, yet both calls count
                      // as changes.
                      w.scene_pre_pan(5, 5);
                      w.scene_matrix_reset();
                  },
                  {3, 4},
                  {3, 4},
                  2},
         }) {
        CountingWidget w;
        c.operate(w);
        const geom::Point p = w.matrix.apply(c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-9) << c.label;
        EXPECT_NEAR(p.y, c.to.y, 1e-9) << c.label;
        EXPECT_EQ(w.changes, c.changes) << c.label;
        // The translate getter reads the e term of the matrix after every kind of operation.
        EXPECT_EQ(w.get_translate_x(), w.matrix.e) << c.label;
    }
}

TEST(Widget, UnionOfChildrenBoundsAndCentringOnAPoint) {
    Widget parent(0, 0, 10, 10);
    parent.add_widget(std::make_unique<Widget>(0, 0, 30, 5), ORIENTATION_ABSOLUTE);
    Widget& inner = parent.add_widget(std::make_unique<Widget>(0, 0, 4, 4), ORIENTATION_ABSOLUTE);
    inner.add_widget(std::make_unique<Widget>(-8, 2, -6, 40), ORIENTATION_ABSOLUTE);
    // The union reaches the grandchild too: left -8 and bottom 40 come from it, and right 30 from
    // the first child.
    const WidgetBounds box = parent.union_children_bounds();
    EXPECT_EQ(box.left, -8);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 40);
    // The union's centre is ((-8 + 30) / 2, (0 + 40) / 2), so the whole subtree shifts by (89,
    // 80).
    parent.center_widget(100, 100); // centre (11, 20) to (100, 100)
    EXPECT_EQ(parent.left, 89);
    EXPECT_EQ(parent.top, 80);
    // The grandchild moves with it: -8 + 89 = 81.
    EXPECT_EQ(inner.children()[0]->left, 81);
    // An empty widget adds nothing to the union.
    Widget empty;
    empty.add_widget(std::make_unique<Widget>(1, 2, 3, 4), ORIENTATION_ABSOLUTE);
    EXPECT_EQ(empty.union_children_bounds().left, 1);
    EXPECT_EQ(empty.union_children_bounds().bottom, 4);
}

} // namespace
} // namespace vantrel::gui
