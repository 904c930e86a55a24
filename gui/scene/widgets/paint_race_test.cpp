// The console's looped lines change element matrices on the scheduler's thread while the GUI
// thread paints and drags: both sides hold the model lock, so there is no data race (the
// thread sanitizer build runs this).
#include "console/testing/element_fixture.h"
#include "gui/render/testing/recording_canvas.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "gui/scene/widgets/testing/widget_fixture.h"

#include <atomic>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::gui {
namespace {

class PaintRace : public console::fixtures::ElementFixture {};

TEST_F(PaintRace, LoopedScaleWhileFramesArePaintedAndTheSelectionDragged) {
    for (int i = 0; i < 40; ++i)
        add_path(fmt::format("M{},{} h50 v50 h-50 z", i * 60, i * 10));
    run("element *\n");
    ASSERT_TRUE(store->has_emphasis());
    run("loop scale 1.0001\n");

    FakeClock scene_clock;
    testing::FakeHost host;
    testing::FakeTree tree;
    LaserRender renderer;
    LaserPath laser_path;
    Scene scene{scene_clock};
    SceneContext context{*device, *store, host, tree};
    SceneWidgets widgets{scene, context, renderer, laser_path};

    std::atomic<bool> done = false;
    std::thread scheduler([&] {
        while (!done)
            pass();
    });
    for (int frame = 0; frame < 200; ++frame) {
        testing::RecordingCanvas canvas;
        scene.draw(canvas);
        const auto b = store->bounds();
        ASSERT_TRUE(b);
        const geom::Point inside{((*b)[0] + (*b)[2]) / 2, ((*b)[1] + (*b)[3]) / 2};
        scene.event(inside, "leftdown");
        scene.event({inside.x + 1, inside.y}, "move");
        scene_clock.advance(1);
        scene.event({inside.x + 1, inside.y}, "leftup");
    }
    done = true;
    scheduler.join();
    run("end\n");
    EXPECT_GT(element(0)->matrix.a, 1.0);
}

} // namespace
} // namespace vantrel::gui
